// The replay file: everything that reached one session of the game from
// outside, in the order it came, so that the session can be played again
// exactly with no server, no window and no player.
//
// A file is the eight bytes "MCREPLAY", the format version (4 bytes, little
// endian), then chunks. A chunk is its type (one byte: 'H' header, 'E'
// events, 'Z' end), the payload's length (LEB128), the payload, and a
// CRC-32 (4 bytes, little endian) of the type, length and payload that
// continues the CRC of the chunk before it (the first continues the CRC of
// the magic and version), so a chunk that is damaged, missing, repeated or
// moved fails its check. The header comes first and once; the end record
// comes last and once; event chunks lie between, each holding the events of
// some frames. Nothing may follow the end record.
//
// The header holds the game version, the content's digest, the random
// seed, the device clock's start, how the session ran (window or headless,
// --skip-tutorial, --location, the server's address), the device facts and
// the whole device store as it was before the game touched it.
//
// Events, each a tag byte and its fields (numbers LEB128, signed ones
// zig-zag; hashes 4 bytes and reals 4 or 8 bytes, little endian):
//   0x80 | flags  one frame; flags: 1 its frame time follows (f64; else the
//                 last one), 2 its input changed (a mask byte, then the
//                 fields it names), 4 its checksum changed (u32), 8 a deep
//                 checksum follows (u32), 16 web events follow (a count,
//                 then each as below)
//   0x01 n        n frames like the last, with nothing new
//   0x02 line     an automation command (length, bytes)
//   0x03 hash     the answer to the last command (u32)
//   0x04 b        the application paused (1) or resumed (0)
//   0x05 a b      the device clock was moved to the system's (f64 local and
//                 Unix offsets in seconds)
//   0x06          a wait for a condition ran out of real time
//   0x07 web      a web event between frames
// A web event is 0 (a request made: its number, u32 digest of method,
// address and form) or 1 (a reply: the request's number, flags 1 answered
// as it was made and 2 network error, the status, the body and the error).
//
// The end record: how the recording ended (0 the session quit, 1 it reached
// its size limit, 2 a report written mid-session), the number of frames,
// and the 64-bit digests of the store and of the scene tree at that moment.
//
// The reader trusts nothing: every length, count and value is checked
// against what is left and what the game takes, and a file that fails is
// refused with the reason, never half-read into a game.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/input.h"
#include "engine/device/platform.h"

namespace mc::replay {

inline constexpr std::string_view kMagic = "MCREPLAY";
inline constexpr std::uint32_t kFormatVersion = 1;
// Far beyond what a session writes under its limit: anything larger is
// refused unread.
inline constexpr std::size_t kMaxFileBytes = 256u << 20;
// More frames than a year of play at 60 a second is no session.
inline constexpr std::uint64_t kMaxFrames = 365ull * 24 * 3600 * 60;
// A frame longer than a day is no frame the game ran.
inline constexpr double kMaxFrameTime = 86400;

struct Header {
  std::string gameVersion;
  std::uint64_t contentDigest = 0;
  std::string contentDir;          // where the content was (a hint for the refusal)
  std::string recordedAt;          // the system's time at the start, for people
  bool seedGiven = false;          // --seed was given (the story's seed follows it)
  std::uint64_t seed = 0;          // the seed of the random numbers
  std::int64_t clockStart = 0;     // the device clock's start (DateTime::ToBinary)
  double unixStart = 0;            // the same moment as Unix seconds
  bool window = false;             // played in a window, else headless
  bool skipTutorial = false;
  std::string location;            // --location
  std::string serverUrl;           // the save server's base address
  std::string deviceId, deviceName, deviceModel;
  bool storeLostEntries = false;   // the store file was found damaged
  std::vector<std::pair<std::string, DevicePrefs::Value>> store;
};

struct WebEvent {
  bool reply = false;         // a reply delivered, else a request made
  std::uint32_t request = 0;  // the request's number in the session, from 0
  std::uint32_t digest = 0;   // a request's method, address and form
  bool atOnce = false;        // a reply given as the request was made
  bool networkError = false;
  int status = 0;
  std::string text, error;
  bool operator==(const WebEvent&) const = default;
};

// One frame, or a run of `count` frames alike (the same time, input and
// checksum, with no deep checksum and no web events after the first).
struct Frame {
  std::uint64_t count = 1;
  double dt = 0;
  std::uint32_t input = 0;     // index into Replay::inputs
  std::uint32_t checksum = 0;  // the game's state after the frame
  bool deep = false;           // deepChecksum is set (every so many frames)
  std::uint32_t deepChecksum = 0;
  std::uint32_t webBegin = 0, webEnd = 0;  // Replay::web[webBegin, webEnd)
  bool operator==(const Frame&) const = default;
};

enum class StepKind : std::uint8_t { Frame, Command, Answer, Pause, Clock, RealTimeUp, Web };

struct Step {
  StepKind kind = StepKind::Frame;
  // Frame: into frames; Command: into commands; Answer: the answer's hash;
  // Pause: 1 paused, 0 resumed; Clock: into clocks; Web: into web.
  std::uint32_t index = 0;
  bool operator==(const Step&) const = default;
};

enum class EndKind : std::uint8_t { Quit = 0, Limit = 1, Report = 2 };

struct End {
  EndKind kind = EndKind::Quit;
  std::uint64_t frames = 0;
  std::uint64_t storeDigest = 0, treeDigest = 0;
  bool operator==(const End&) const = default;
};

struct Replay {
  // Frames in all, runs counted out.
  std::uint64_t frameCount() const { return frameTotal; }
  Header header;
  std::uint64_t frameTotal = 0;
  std::vector<Step> steps;
  std::vector<Frame> frames;
  std::vector<RawInput> inputs{RawInput{}};  // inputs[0]: nothing set
  std::vector<WebEvent> web;
  std::vector<std::string> commands;
  std::vector<std::pair<double, double>> clocks;  // local and Unix offsets
  std::optional<End> end;  // none when the file was cut before it
};

enum class ReadStatus {
  Whole,    // read to its end record
  Cut,      // every chunk it holds is sound, but it ends before its end record
  Damaged,  // not a replay, another format, or a check or a value fails
};

// Reads a file's bytes into `out`. `error` says what is wrong when the
// status is not Whole; a cut file still yields the frames of its whole chunks.
ReadStatus Read(std::string_view bytes, Replay& out, std::string& error);

// Writes a session's replay piece by piece as it is played: the opening
// once, then chunks of events, then the end record.
class Encoder {
 public:
  // Magic, version and the header chunk.
  std::string Opening(const Header& header);
  // One frame: its time, the input set for it, its checksums and the web
  // events that happened during it.
  void AddFrame(double dt, const RawInput& input, std::uint32_t checksum, std::optional<std::uint32_t> deep,
                const std::vector<WebEvent>& web);
  // `n` more frames like the last one added.
  void AddRepeats(std::uint64_t n) { idleRun_ += n; }
  void AddCommand(std::string_view line);
  void AddAnswer(std::uint32_t hash);
  void AddPause(bool paused);
  void AddClock(double local, double unixTime);
  void AddRealTimeUp();
  void AddWeb(const WebEvent& event);
  // The events added since the last call as one chunk; empty when none were.
  std::string TakeChunk();
  std::size_t pendingBytes() const { return events_.size() + (idleRun_ ? 5 : 0); }
  std::string EndChunk(const End& end);

 private:
  void FlushIdle();
  std::string Chunk(char type, const std::string& payload);
  std::string events_;
  RawInput lastInput_;
  double lastDt_ = 0;
  std::uint32_t lastChecksum_ = 0;
  std::uint64_t idleRun_ = 0;
  bool started_ = false;  // a frame has been added
  std::uint32_t crc_ = 0;
};

// A whole file for a replay in memory (tests, the fuzzer's round trip). A
// replay without an end record gives a cut file.
std::string Encode(const Replay& replay);

// The answer hash of the Answer step.
std::uint32_t AnswerHash(std::string_view answer);
// The digest of a web request.
std::uint32_t RequestDigest(const WebRequest& request);

}  // namespace mc::replay
