// MusicSettingsCheck: the music player's switch. The tune follows the stored
// "NoMusic" key, and pauses while a story video or the chapter-begin window
// shows; it fades in and out at one volume unit per second.
#pragma once
#include <string>

#include "engine/core/game_object.h"

namespace mc {

class MusicSettingsCheck : public ComponentOf<MusicSettingsCheck> {
 public:
  static inline Ref<MusicSettingsCheck> instance;

  std::string clip = "music";  // the tune (a sound of content/)
  float volume = 1;            // the player's current volume
  int noMusic = -1;            // the state last decided; -1 until the first
  float defaultVolume = 1;     // the volume the player started with

  bool playing() const;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Play();
  void Stop();
  int handle_ = 0;
  bool duplicate_ = false;
};

}  // namespace mc
