// Sounds through the page's Web Audio: content/sounds/<clip>.wav or .ogg
// from the page's file system, decoded by the browser once and played with
// the pitch as the playback rate and the volume as a gain. Browsers let a
// page make sound only after the player has touched it (or clicked or
// pressed a key): until then short sounds are dropped and loops (the music)
// wait, and start at that first touch. A clip without a file is logged once
// ("sound <clip>"), and a loop without one still counts as playing until it
// is stopped, as on the desktop.
#pragma once
#include <map>
#include <set>
#include <string>

#include "engine/device/platform.h"

namespace mc {

class WebAudio : public AudioService {
 public:
  explicit WebAudio(std::string contentDir);
  ~WebAudio() override;
  WebAudio(const WebAudio&) = delete;
  WebAudio& operator=(const WebAudio&) = delete;

  int Play(const std::string& clip, float pitch, float volume, bool loop = false) override;
  void Stop(int handle) override;
  void SetVolume(int handle, float volume) override;
  bool IsPlaying(int handle) const override;

  // True once the player's first touch has let the page make sound.
  static bool unlocked();

 private:
  // The file of a clip, or empty when it has none.
  const std::string& PathOf(const std::string& clip);

  std::string soundsDir_;
  std::map<std::string, std::string> paths_;
  std::set<std::string> logged_;
  std::set<int> silentLoops_;
  int next_ = 1;
};

}  // namespace mc
