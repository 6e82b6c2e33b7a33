// Staggered reveal (or removal) of a list of objects: object i is handled
// delay + 0.1 + i / objectsPerSecond seconds after the component starts.
#pragma once
#include <vector>

#include "engine/core/game_object.h"

namespace mc {

class ShowHideGroupObjects : public ComponentOf<ShowHideGroupObjects> {
 public:
  bool hide = false;                  // hide the objects one by one instead
  float delay = 0;
  std::vector<Ref<GameObject>> list;
  float objectsPerSecond = 5;

  void Start() override;
  void Update() override;
  void RemapRefs(const RefRemapper& r) override { r(list); }
  std::size_t handled() const { return next_; }

 private:
  void Handle(GameObject* o);
  double clock_ = 0;
  std::size_t next_ = 0;
};

}  // namespace mc
