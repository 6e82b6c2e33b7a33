// Named board sounds.
#include "game/board/board_sounds.h"

#include "engine/device/platform.h"
#include "game/services/backend.h"
#include "game/services/loading.h"

namespace mc {

// Maps a sound name to a source and plays it in one of two ways: PlayCopy starts an independent
// sound and leaves a coroutine to stop it, while Restart stops the source's last sound and stores
// the new handle. An unlisted name does nothing.
bool BoardSounds::Silent() { return Backend::HasKey("NoSound") || Loading::Visible(); }

void BoardSounds::Sfx(const std::string& name, float pitch) {
  if (name.empty() || Silent()) return;
  if (name == "merge") return PlayCopy(sfxMerge, pitch * 0.5f, sfxMerge.volume);
  if (name == "box") return PlayCopy(sfxBox, sfxBox.pitch, 0.5f);
  if (name == "window") return Restart(sfxWoosh, &pitch);
  if (name == "order") return Restart(sfxOrder, &pitch);
  if (name == "newlvl") return Restart(sfxNewLvl, &pitch);
  if (name == "btn") return Restart(sfxBtn, &pitch);
  if (name == "chaptertitle") return Restart(sfxChapter, nullptr);
  if (name == "missionapply") return Restart(sfxMissionApply, nullptr);
}

void BoardSounds::PlayCopy(const Source& s, float pitch, float volume) {
  if (s.clip.empty()) return;
  auto* audio = Platform::Get().audio.get();
  if (!audio) return;
  int h = audio->Play(s.clip, pitch, volume);
  // Handle 0 means nothing plays, so no copy is counted and no coroutine is started for it.
  if (h == 0) return;
  ++copies_;
  StartRoutine(RemoveCopy(h));
}

Routine BoardSounds::RemoveCopy(int handle) {
  // A named awaiter: GCC 12 destroys temporaries of a co_await expression twice.
  auto wait = Seconds(kCopySeconds);
  co_await wait;
  if (auto* audio = Platform::Get().audio.get()) audio->Stop(handle);
  // Lowered even when the audio is gone, to match the increment in PlayCopy.
  --copies_;
}

void BoardSounds::Restart(Source& s, const float* pitch) {
  if (s.clip.empty()) return;
  auto* audio = Platform::Get().audio.get();
  if (!audio) return;
  // A null pitch keeps the one already in the source.
  if (pitch) s.pitch = *pitch;
  if (s.handle) audio->Stop(s.handle);
  s.handle = audio->Play(s.clip, s.pitch, s.volume);
}

}  // namespace mc
