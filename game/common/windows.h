// The one answer to "is a window open?". Every window of the game puts itself
// here when it is made (its component's Awake, so a copy of a window does too),
// saying what it is to the board screen:
//   kPauses   while it shows, the board counts as paused (no cloud-copy prompt,
//             no event latch, the back key asks nothing, the camera keeps still);
//   kEvent    a timed event's window: the events' pop-ups wait for each other,
//             but the board plays on beneath it;
//   kOverlay  shown over the game without holding it (the dialogue, banners,
//             the tutorial's overlay, which the tutorial's own rule covers).
// A window that is destroyed drops out; one that was never made is not shown.
#pragma once
#include <vector>

#include "engine/core/game_object.h"

namespace mc {

enum class WindowRole { kPauses, kEvent, kOverlay };

class Windows {
 public:
  static void Register(GameObject* window, WindowRole role);
  // Whether a registered window of that role is shown in the hierarchy.
  static bool AnyShown(WindowRole role);
  // The role a registered window was given; none for another object.
  static const WindowRole* RoleOf(const GameObject* window);

 private:
  struct Entry {
    Ref<GameObject> window;
    WindowRole role;
  };
  static std::vector<Entry>& Entries();
};

}  // namespace mc
