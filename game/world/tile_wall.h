// A wall piece of an isometric location: a flat four-corner mesh standing on
// one edge of the piece's footprint, repeating the wall picture along its
// length, with an optional hole (a door or window), drawn by the wall shader
// "Vesperin/TileWall".
#pragma once
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/iso/iso_world.h"

namespace mc {

struct HoleRect {
  float x = 0, y = 0, width = 0, height = 0;  // tiles along the wall, height units up
};

class TileWall : public ComponentOf<TileWall> {
 public:
  static constexpr const char* kShader = "Vesperin/TileWall";

  std::string _sprite;
  Ref<IsoWorld> _world;
  Ref<IsoObject> _isoObject;
  HoleRect _holeRect;
  static inline bool _worldIsReady = false;

  const std::string& sprite() const { return _sprite; }
  void SetSprite(const std::string& s) { _sprite = s; }
  // The picture in tile units: width, height, and the height left once the
  // slanted lower edge is taken off; zeros with no world.
  Vec3 GetSize() const;
  void Rebuild();
  void Rebuild(Vec3 isoObjectSize);

  void Start() override;
  void RemapRefs(const RefRemapper& r) override {
    r(_world);
    r(_isoObject);
  }

 private:
  Routine WaitForPlacement();
};

}  // namespace mc
