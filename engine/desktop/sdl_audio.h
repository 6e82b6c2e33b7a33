// Sounds through SDL2_mixer: content/sounds/<clip>.wav or .ogg when the
// file exists, otherwise a log line "sound <clip>" (once per clip). With no
// audio device it keeps working as a recorder of what was asked.
#pragma once
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/device/platform.h"

struct Mix_Chunk;

namespace mc {

class SdlAudio : public AudioService {
 public:
  struct Settings {
    int frequency = 44100;
    int chunkSize = 1024;
    int mixChannels = 32;  // sounds that may play at once
  };
  struct Played { std::string clip; float pitch, volume; bool loop; int handle; bool audible; };

  explicit SdlAudio(std::string contentDir);
  SdlAudio(std::string contentDir, Settings settings);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Pitch resamples the clip (0.25 to 4, in steps of 0.01); volume is 0..1.
  int Play(const std::string& clip, float pitch, float volume, bool loop = false) override;
  void Stop(int handle) override;
  void SetVolume(int handle, float volume) override;
  bool IsPlaying(int handle) const override;

  // True when an audio device is open and files can be heard.
  bool deviceOpen() const { return open_; }
  // The last plays, oldest first (at most 256).
  const std::deque<Played>& history() const { return history_; }

 private:
  struct Clip;
  Clip* Find(const std::string& clip);
  Mix_Chunk* Chunk(Clip& c, float pitch);

  std::string soundsDir_;
  Settings settings_;
  bool open_ = false;
  int format_ = 0, channels_ = 0;  // what the device plays
  std::map<std::string, std::unique_ptr<Clip>> clips_;
  std::set<std::string> logged_;
  std::map<int, int> channelOf_;      // handle -> mixer channel
  std::vector<int> ownerOf_;          // mixer channel -> handle playing on it
  std::map<int, bool> silentLoops_;   // handles of loops that have no file
  std::deque<Played> history_;
  int next_ = 1;
};

}  // namespace mc
