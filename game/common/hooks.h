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

// ---- The story, the customers row and the locations meet here. Each group is
// filled by the subsystem named above it when its controller exists and
// cleared when it goes; a caller finding a hook empty does only its own part.
// (The story's order and mission-step calls for story characters are
// SpriteCharacter::storyOrders and SpriteCharacter::completeMission.)

// Filled by the story runner.
// A task frame of the story is playing (the runner's IsBusy).
inline std::function<bool()> storyBusy;
// The current chapter's id ("chapter00"), "none" without a chapter record.
inline std::function<std::string()> chapterId;
// The player has paid a star for the current mission step: play it.
inline std::function<void()> nextMission;
// Opens the tasks window; `onApplied` runs after a star has been spent there.
inline std::function<void(std::function<void()> onApplied)> showTasks;

// Filled by the customers row.
// A chapter was loaded: set up the row (and let the tutorial run).
inline std::function<void()> initCustomers;
// A mission step has played: pick the next order and refresh the row.
inline std::function<void()> nextOrder;
// A mission ended: the story characters' cards leave the row.
inline std::function<void()> deleteCollectables;
// The gems the investigation-complete window pays.
inline std::function<int()> caseReward;

// Filled by the location caption of the locations map.
// Shows the caption with two text keys; `done` runs once when it has gone.
inline std::function<void(const std::string& captionKey, const std::string& timeKey,
                          std::function<void()> done)>
    showLocationCaption;

inline void Sfx(const std::string& name, float pitch = 1) {
  if (sfx) sfx(name, pitch);
}

}  // namespace mc::hooks
