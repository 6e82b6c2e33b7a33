// What the locations ask of the story runner. The runner fills these when it
// exists and clears them when it goes; empty means there is no runner.
#pragma once
#include <functional>

namespace mc::world_hooks {

// The runner is being disabled or destroyed: walks stop and every wait ends.
inline std::function<bool()> runnerDestroying;

inline bool RunnerDestroying() { return runnerDestroying && runnerDestroying(); }

}  // namespace mc::world_hooks
