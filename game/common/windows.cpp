// The register of the game's windows.
#include "game/common/windows.h"

#include <algorithm>

namespace mc {

std::vector<Windows::Entry>& Windows::Entries() {
  static std::vector<Entry> entries;
  return entries;
}

void Windows::Register(GameObject* window, WindowRole role) {
  if (!window) return;
  auto& all = Entries();
  // The destroyed go when the list is written, so it stays as long as the
  // windows that live.
  all.erase(std::remove_if(all.begin(), all.end(), [](const Entry& e) { return !e.window; }), all.end());
  for (Entry& e : all) {
    if (e.window.get() == window) {
      e.role = role;
      return;
    }
  }
  all.push_back({Ref<GameObject>(window), role});
}

bool Windows::AnyShown(WindowRole role) {
  for (const Entry& e : Entries())
    if (e.role == role && e.window && e.window->activeInHierarchy()) return true;
  return false;
}

const WindowRole* Windows::RoleOf(const GameObject* window) {
  for (const Entry& e : Entries())
    if (e.window && e.window.get() == window) return &e.role;
  return nullptr;
}

}  // namespace mc
