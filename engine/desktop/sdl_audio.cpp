// SDL2_mixer sounds with pitch by resampling.
#include "engine/desktop/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "engine/desktop/content_name.h"

namespace mc {
namespace {

// Plays named clips on SDL2_mixer channels and answers each accepted request with a handle. Play
// gets the clip from Find, which looks on disk once and remembers a failure, then a chunk at the
// right pitch from Chunk, and starts it on a free channel. channelOf_ and ownerOf_ map handles and
// channels to each other; channels are reused, so a handle may act on a channel only while
// ownerOf_ still names it. Without a device, a file or a free channel, the request still gets a
// handle and a place in history_.
constexpr std::size_t kHistory = 256;

struct ChunkDeleter {
  void operator()(Mix_Chunk* c) const {
    if (c) Mix_FreeChunk(c);
  }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;

// Linear resampling of interleaved frames: pitch 2 plays twice as fast.
template <typename T>
std::vector<std::uint8_t> Resample(const std::uint8_t* data, std::size_t bytes, int channels,
                                   float pitch) {
  const std::size_t frameBytes = sizeof(T) * channels;
  const std::size_t inFrames = bytes / frameBytes;
  // Pitch 2 turns 1000 frames into 500, and pitch 0.5 turns them into 2000. A single frame at
  // pitch 2 gives none, so the caller must be ready for an empty result.
  const std::size_t outFrames = static_cast<std::size_t>(inFrames / pitch);
  std::vector<std::uint8_t> out(outFrames * frameBytes);
  std::vector<T> in(inFrames * channels);
  std::memcpy(in.data(), data, in.size() * sizeof(T));
  T* dst = reinterpret_cast<T*>(out.data());
  for (std::size_t j = 0; j < outFrames; ++j) {
    double pos = j * static_cast<double>(pitch);
    // Both indices are held at the last frame. With 4 frames at pitch 0.5 the last output frame
    // has pos 3.5, so i0 and i1 are both 3 and the final sample is repeated instead of read past
    // the end.
    std::size_t i0 = std::min(static_cast<std::size_t>(pos), inFrames - 1);
    std::size_t i1 = std::min(i0 + 1, inFrames - 1);
    double f = pos - static_cast<double>(i0);
    for (int c = 0; c < channels; ++c) {
      double v = in[i0 * channels + c] * (1 - f) + in[i1 * channels + c] * f;
      dst[j * channels + c] = static_cast<T>(v);
    }
  }
  return out;
}

}  // namespace

struct SdlAudio::Clip {
  ChunkPtr base;
  // The chunk only points into samples, since Mix_QuickLoad_RAW copies nothing, so the two must
  // live and die together.
  struct Pitched { ChunkPtr chunk; std::vector<std::uint8_t> samples; };
  std::map<int, Pitched> pitched;  // by pitch in hundredths
  // Set when neither file could be loaded, so that later plays do not search the disk again.
  bool missing = false;
};

SdlAudio::SdlAudio(std::string contentDir) : SdlAudio(std::move(contentDir), Settings{}) {}

SdlAudio::SdlAudio(std::string contentDir, Settings settings)
    : soundsDir_(std::move(contentDir) + "/sounds"), settings_(settings) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warn(std::string("Audio: no audio (") + SDL_GetError() + "); sounds are logged");
    return;
  }
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(settings_.frequency, MIX_DEFAULT_FORMAT, 2, settings_.chunkSize) != 0) {
    Log::Warn(std::string("Audio: cannot open a device (") + Mix_GetError() +
              "); sounds are logged");
    // Undo what was started, because the destructor does nothing while open_ is false.
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  int freq = 0;
  Uint16 fmt = 0;
  // The device may differ from what was asked, and Resample needs the real sample format and
  // channel count to step through frames.
  Mix_QuerySpec(&freq, &fmt, &channels_);
  format_ = fmt;
  // Sized by the number of channels the mixer granted. 0 means no owner, which works because
  // handles start at 1.
  ownerOf_.assign(static_cast<std::size_t>(Mix_AllocateChannels(settings_.mixChannels)), 0);
  open_ = true;
}

SdlAudio::~SdlAudio() {
  if (!open_) return;
  // Channels stop before their chunks are freed, and the chunks go before the mixer closes. Left
  // to the member destructors, clips_ would be freed only after Mix_CloseAudio.
  Mix_HaltChannel(-1);
  clips_.clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SdlAudio::Clip* SdlAudio::Find(const std::string& clip) {
  // A null slot means this name was never looked for; afterwards it holds a Clip, loaded or marked
  // missing.
  auto& slot = clips_[clip];
  if (slot) return slot->missing ? nullptr : slot.get();
  slot = std::make_unique<Clip>();
  // A .wav wins over an .ogg of the same name; one that cannot be read is logged and the .ogg is
  // tried.
  for (const char* ext : {".wav", ".ogg"}) {
    std::string path = soundsDir_ + "/" + clip + ext;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    slot->base.reset(Mix_LoadWAV(path.c_str()));
    if (slot->base) return slot.get();
    Log::Warn("Audio: cannot read " + path + ": " + Mix_GetError());
  }
  slot->missing = true;
  return nullptr;
}

Mix_Chunk* SdlAudio::Chunk(Clip& c, float pitch) {
  // Rounding to hundredths limits how many copies a clip can gather: 1.234 and 1.23 share key 123,
  // and a pitch of 8 is clamped to key 400.
  int key = static_cast<int>(std::lround(std::clamp(pitch, 0.25f, 4.f) * 100));
  if (key == 100 || !std::isfinite(pitch)) return c.base.get();
  auto it = c.pitched.find(key);
  if (it != c.pitched.end()) return it->second.chunk.get();
  Clip::Pitched p;
  const float f = key / 100.f;
  const Uint8* data = c.base->abuf;
  const std::size_t len = c.base->alen;
  switch (format_) {
    case AUDIO_S16SYS: p.samples = Resample<Sint16>(data, len, channels_, f); break;
    case AUDIO_S32SYS: p.samples = Resample<Sint32>(data, len, channels_, f); break;
    case AUDIO_F32SYS: p.samples = Resample<float>(data, len, channels_, f); break;
    default: return c.base.get();  // an unusual device format plays unpitched
  }
  if (p.samples.empty()) return c.base.get();
  p.chunk.reset(Mix_QuickLoad_RAW(p.samples.data(), static_cast<Uint32>(p.samples.size())));
  if (!p.chunk) return c.base.get();
  Mix_Chunk* out = p.chunk.get();
  // Moving the vector hands over its buffer without relocating it, so the chunk's sample pointer
  // stays valid inside the map.
  c.pitched.emplace(key, std::move(p));
  return out;
}

int SdlAudio::Play(const std::string& clip, float pitch, float volume, bool loop) {
  if (!SafeContentName(clip)) {
    Log::Warn("Audio: bad clip name '" + clip + "'");
    return 0;
  }
  const int h = next_++;
  Clip* c = open_ ? Find(clip) : nullptr;
  Mix_Chunk* chunk = c ? Chunk(*c, pitch) : nullptr;
  // Gives -1 when every channel is busy, so a new sound is dropped rather than cutting off one
  // that plays.
  int ch = chunk ? Mix_GroupAvailable(-1) : -1;
  if (ch >= 0) {
    Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)));
    ch = Mix_PlayChannel(ch, chunk, loop ? -1 : 0);
  }
  if (ch >= 0 && static_cast<std::size_t>(ch) < ownerOf_.size()) {
    // The channel was free, so its former handle has finished. Forgetting it here keeps channelOf_
    // from growing and stops the old handle from reaching the new sound.
    channelOf_.erase(ownerOf_[ch]);
    ownerOf_[ch] = h;
    channelOf_[h] = ch;
  } else {
    if (logged_.insert(clip).second) Log::Info("sound " + clip);
    // A loop with nothing to hear still plays until it is stopped.
    if (loop) silentLoops_[h] = true;
  }
  history_.push_back({clip, pitch, volume, loop, h, ch >= 0});
  if (history_.size() > kHistory) history_.pop_front();
  return h;
}

void SdlAudio::Stop(int handle) {
  silentLoops_.erase(handle);
  auto it = channelOf_.find(handle);
  if (it == channelOf_.end()) return;
  if (ownerOf_[it->second] == handle) Mix_HaltChannel(it->second);
  channelOf_.erase(it);
}

void SdlAudio::SetVolume(int handle, float volume) {
  auto it = channelOf_.find(handle);
  if (it == channelOf_.end() || ownerOf_[it->second] != handle) return;
  Mix_Volume(it->second, static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)));
}

bool SdlAudio::IsPlaying(int handle) const {
  if (silentLoops_.count(handle)) return true;
  auto it = channelOf_.find(handle);
  // Nothing is told when a sound ends by itself, so the mixer is asked; the maps keep the finished
  // handle until its channel is reused or Stop is called.
  return it != channelOf_.end() && ownerOf_[it->second] == handle && Mix_Playing(it->second);
}

}  // namespace mc
