// The long-lived controllers' one-instance rule: the first becomes `instance`
// and survives every scene change; a copy that a later scene brings removes
// itself. A destroyed instance reads as absent, so a new one can take over.
#pragma once
#include "engine/core/game_object.h"

namespace mc {

// Returns false (and schedules the removal of `self`'s object) for a duplicate.
template <typename T>
bool ClaimInstance(Ref<T>& instance, T* self) {
  if (instance && instance.get() != self) {
    GameObject::Destroy(self->gameObject());
    return false;
  }
  instance = self;
  GameObject::DontDestroyOnLoad(self->gameObject());
  return true;
}

}  // namespace mc
