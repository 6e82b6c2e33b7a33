// Web Audio playback; the browser side lives in the EM_JS functions below.
#include "engine/web/web_audio.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/desktop/content_name.h"

namespace {

// The page's audio state: one AudioContext made at the first touch, decoded
// clips by path, and the voices by handle.
EM_JS(void, mc_audio_init, (), {
  if (Module.mcAudio) return;
  const A = Module.mcAudio = { ctx: null, buffers: {}, loading: {}, voices: {}, started: 0 };
  const start = (h, v) => {
    const buf = A.buffers[v.path];
    if (!buf || !v.wanted || v.src) return;
    const src = A.ctx.createBufferSource();
    src.buffer = buf;
    src.loop = v.loop;
    src.playbackRate.value = v.pitch;
    const gain = A.ctx.createGain();
    gain.gain.value = v.volume;
    src.connect(gain).connect(A.ctx.destination);
    src.onended = () => { v.ended = true; if (!v.loop) delete A.voices[h]; };
    v.src = src;
    v.gain = gain;
    src.start();
    A.started++;
  };
  A.start = (h) => {
    const v = A.voices[h];
    if (!v || !A.ctx) return;
    if (A.buffers[v.path]) { start(h, v); return; }
    if (!A.loading[v.path]) {
      let bytes;
      try { bytes = FS.readFile(v.path); } catch (e) { v.ended = true; return; }
      // readFile may return a view of part of a larger buffer, so the slice takes just this file's
      // bytes. decodeAudioData detaches the buffer it is given, which is why it gets a copy.
      const copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
      // The stored promise lets voices that ask for the same path during a decode share it. A
      // failed decode is caught here, so the promise still resolves and the step below can mark
      // the waiting voice as ended.
      A.loading[v.path] = A.ctx.decodeAudioData(copy).then(
        (buf) => { A.buffers[v.path] = buf; },
        (err) => { console.warn('Audio: cannot decode ' + v.path + ': ' + err); });
    }
    A.loading[v.path].then(() => {
      const now = A.voices[h];
      if (!now) return;
      if (A.buffers[now.path]) start(h, now); else now.ended = true;
    });
  };
  const unlock = () => {
    if (!A.ctx) {
      const Ctx = window.AudioContext || window.webkitAudioContext;
      if (!Ctx) return;
      A.ctx = new Ctx();
    }
    const go = () => {
      if (A.ctx.state !== 'running') return;
      for (const ev of ['pointerdown', 'touchend', 'mousedown', 'keydown'])
        document.removeEventListener(ev, unlock, true);
      // The loops asked for before the first touch start now.
      for (const h of Object.keys(A.voices)) A.start(+h);
    };
    if (A.ctx.state === 'running') go(); else A.ctx.resume().then(go, () => {});
  };
  for (const ev of ['pointerdown', 'touchend', 'mousedown', 'keydown'])
    document.addEventListener(ev, unlock, true);
});

EM_JS(int, mc_audio_unlocked, (), {
  const A = Module.mcAudio;
  return A && A.ctx && A.ctx.state === 'running' ? 1 : 0;
});

// The voice is recorded before any sound starts, because the start may have to wait for a decode
// or for the first touch, and it then reads path, pitch and volume from this entry. A result of 0
// means the sound was dropped and has no entry.
EM_JS(int, mc_audio_play, (int handle, const char* path, float pitch, float volume, int loop), {
  const A = Module.mcAudio;
  const unlocked = A.ctx && A.ctx.state === 'running';
  // A short sound asked for before the first touch would only play late.
  if (!unlocked && !loop) return 0;
  A.voices[handle] = { path: UTF8ToString(path), pitch: pitch, volume: volume, loop: !!loop,
                       wanted: true, ended: false, src: null, gain: null };
  if (unlocked) A.start(handle);
  return 1;
});

// Deleting the entry also cancels a start that is waiting for its decode: that step looks the
// handle up again and finds nothing. An unknown handle is ignored.
EM_JS(void, mc_audio_stop, (int handle), {
  const A = Module.mcAudio;
  const v = A.voices[handle];
  if (!v) return;
  v.wanted = false;
  if (v.src) { try { v.src.stop(); } catch (e) {} }
  delete A.voices[handle];
});

// The value is stored as well as applied, so a voice that has no gain node yet starts at the
// latest volume.
EM_JS(void, mc_audio_volume, (int handle, float volume), {
  const v = Module.mcAudio.voices[handle];
  if (!v) return;
  v.volume = volume;
  if (v.gain) v.gain.gain.value = volume;
});

// A voice that is still decoding, or a loop waiting for the first touch, counts as playing.
EM_JS(int, mc_audio_playing, (int handle), {
  const v = Module.mcAudio.voices[handle];
  return v && v.wanted && !v.ended ? 1 : 0;
});

// std::clamp would let NaN through, so non-finite values become 0 first; 1.5 becomes 1.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f; }

}  // namespace

namespace mc {

WebAudio::WebAudio(std::string contentDir) : soundsDir_(std::move(contentDir) + "/sounds") { mc_audio_init(); }

WebAudio::~WebAudio() = default;

bool WebAudio::unlocked() { return mc_audio_unlocked() != 0; }

// Caches the result for each clip, including the empty path of a clip without a file, so the file
// system is searched once per name. The returned reference survives later insertions, because
// std::map does not move its elements.
const std::string& WebAudio::PathOf(const std::string& clip) {
  auto it = paths_.find(clip);
  if (it != paths_.end()) return it->second;
  std::string found;
  for (const char* ext : {".wav", ".ogg"}) {
    std::string path = soundsDir_ + "/" + clip + ext;
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
      found = path;
      break;
    }
  }
  return paths_.emplace(clip, std::move(found)).first->second;
}

int WebAudio::Play(const std::string& clip, float pitch, float volume, bool loop) {
  if (!SafeContentName(clip)) {
    Log::Warn("Audio: bad clip name '" + clip + "'");
    return 0;
  }
  // Handles count up from 1, which leaves 0 to mean a rejected name.
  const int h = next_++;
  const std::string& path = PathOf(clip);
  if (path.empty()) {
    if (logged_.insert(clip).second) Log::Info("sound " + clip);
    // A loop with nothing to hear still plays until it is stopped.
    if (loop) silentLoops_.insert(h);
    return h;
  }
  // Pitch resamples the clip, from a quarter to four times its speed.
  const float rate = std::isfinite(pitch) ? std::clamp(pitch, 0.25f, 4.f) : 1.f;
  // The result is not used: a short sound dropped before the first touch still gets its handle,
  // and IsPlaying then gives false for it.
  mc_audio_play(h, path.c_str(), rate, Clamp01(volume), loop ? 1 : 0);
  return h;
}

void WebAudio::Stop(int handle) {
  silentLoops_.erase(handle);
  mc_audio_stop(handle);
}

void WebAudio::SetVolume(int handle, float volume) { mc_audio_volume(handle, Clamp01(volume)); }

bool WebAudio::IsPlaying(int handle) const {
  return silentLoops_.count(handle) > 0 || mc_audio_playing(handle) != 0;
}

}  // namespace mc
