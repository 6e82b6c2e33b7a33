// A passer-by of the location view: walks in a straight line from `from` to
// `to` in `time` seconds, flipping through its frames, and then goes.
#pragma once
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace mc {

class MoveAmbientObject : public ComponentOf<MoveAmbientObject> {
 public:
  Vec3 from, to;
  float time = 10;
  std::vector<std::string> frames;  // picture names
  float fps = 24;
  Ref<Image> image;

  void Start() override;
  void Update() override;
  void RemapRefs(const RefRemapper& r) override { r(image); }
  float clock() const { return clock_; }

 private:
  float clock_ = 0;
};

}  // namespace mc
