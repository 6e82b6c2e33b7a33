// The music switch.
#include "game/services/music_settings_check.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/device/platform.h"
#include "game/common/links.h"
#include "game/services/backend.h"
#include "game/common/singleton.h"

namespace mc {

void MusicSettingsCheck::Awake() { duplicate_ = !ClaimInstance(instance, this); }

// The first frame comes before any update, so this is the player's volume
// as it was set up.
void MusicSettingsCheck::Start() {
  if (duplicate_) return;
  defaultVolume = volume;
  volume = 0;
}

bool MusicSettingsCheck::playing() const {
  auto& audio = Platform::Get().audio;
  return handle_ != 0 && audio && audio->IsPlaying(handle_);
}

void MusicSettingsCheck::Play() {
  auto& audio = Platform::Get().audio;
  if (!audio) return;
  if (!playing()) handle_ = audio->Play(clip, 1, 0, true);
}

void MusicSettingsCheck::Stop() {
  if (handle_ != 0 && Platform::Get().audio) Platform::Get().audio->Stop(handle_);
  handle_ = 0;
}

void MusicSettingsCheck::Update() {
  const bool presentation = links::story->PresentationShown();
  const int wanted = presentation || Backend::GetInt("NoMusic", 0) != 0 ? 1 : 0;
  if (wanted != noMusic) {
    const bool first = noMusic == -1;
    noMusic = wanted;
    if (wanted == 0) {
      volume = 0;
      Play();
    } else if (first) {
      // Nothing has played yet; a running tune fades out below instead.
      Stop();
    }
  }
  const float dt = Time::deltaTime();
  if (noMusic == 1) {
    volume = std::max(0.0f, volume - dt);
    if (volume == 0) Stop();
  } else {
    volume = std::min(defaultVolume, volume + dt);
  }
  if (playing()) Platform::Get().audio->SetVolume(handle_, volume);
}

void MusicSettingsCheck::OnDestroy() {
  if (!duplicate_) Stop();
}

}  // namespace mc
