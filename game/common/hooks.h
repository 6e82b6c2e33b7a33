// Calls from the services into the board screen. The board controller fills
// them in when it is created and clears them when it goes, so a service never
// needs to know whether a board exists.
#pragma once
#include <functional>
#include <string>

namespace mc::hooks {

// Re-applies configuration to every template and board item.
inline std::function<void()> reinitTilesOnBoard;
// Plays a named board-screen sound.
inline std::function<void(const std::string& name, float pitch)> sfx;
// Whether the story runner has started its chapter; no story runner means
// there is nothing to wait for.
inline std::function<bool()> chapterStarted;
// Whether a story video plays or the chapter-begin window shows.
inline std::function<bool()> storyPresentationShown;
// The board controller's store prefix (empty on the main board); unset when
// there is no board controller.
inline std::function<std::string()> boardPrefix;

// The store was just overwritten by a cloud copy: screens that keep state in
// memory (the board, the customers row) rebuild it from the store.
inline std::function<void()> storeRestored;

inline void Sfx(const std::string& name, float pitch = 1) {
  if (sfx) sfx(name, pitch);
}

}  // namespace mc::hooks
