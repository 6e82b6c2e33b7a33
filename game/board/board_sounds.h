// The board screen's named sounds.
//
// Each source is a clip of content/ played through the platform's audio with
// the source's own pitch and volume. "merge" and "box" play a new copy every
// time, removed after two seconds, so quick merges overlap; every other name
// restarts its one source. Nothing plays while "NoSound" is stored (under
// any value) or while the loading overlay shows.
#pragma once
#include <string>

#include "engine/core/game_object.h"

namespace mc {

class BoardSounds : public ComponentOf<BoardSounds> {
 public:
  struct Source {
    std::string clip;  // empty: the source is absent
    float pitch = 1;
    float volume = 1;
    int handle = 0;    // what plays now, 0 when nothing was played
  };
  static constexpr double kCopySeconds = 2;

  Source sfxMerge, sfxWoosh, sfxBtn, sfxBox, sfxOrder, sfxChapter, sfxMissionApply, sfxNewLvl;

  void Sfx(const std::string& name, float pitch);
  // Whether the game is silent now.
  static bool Silent();
  // Copies of "merge" and "box" still playing.
  int copies() const { return copies_; }

 private:
  void PlayCopy(const Source& s, float pitch, float volume);
  void Restart(Source& s, const float* pitch);
  Routine RemoveCopy(int handle);
  int copies_ = 0;
};

}  // namespace mc
