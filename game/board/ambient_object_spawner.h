// Sends passers-by across the location view: after a random wait between
// `delayMin` and `delayMax` seconds (a quarter of that for the first), a copy
// of a random template starts its walk under this object. Only in location
// mode.
#pragma once
#include <vector>

#include "engine/core/game_object.h"
#include "game/board/move_ambient_object.h"

namespace mc {

class AmbientObjectSpawner : public ComponentOf<AmbientObjectSpawner> {
 public:
  std::vector<Ref<MoveAmbientObject>> objects;
  float delayMin = 5, delayMax = 10;

  void Start() override { wait_ = Draw() * 0.25f; }
  void Update() override;
  void RemapRefs(const RefRemapper& r) override { r(objects); }
  float wait() const { return wait_; }

 private:
  float Draw() const;
  void SpawnOne();
  float wait_ = 0;
};

}  // namespace mc
