// Recording a session and playing it again.
#include "app/mergecase/replay_session.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "engine/core/checksum.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/desktop/desktop_device.h"
#include "engine/desktop/file_prefs.h"
#include "engine/device/headless.h"

namespace mc {
namespace fs = std::filesystem;

namespace {

// A fast mix of 64-bit words for the per-frame checksums (FNV over bytes
// would cost more than the frame it checks).
std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
  // Multiplying by an odd number loses nothing modulo 2^64 but carries changes only towards the
  // high bits; the shift brings them back down. The result depends on the order of the words, so
  // recording and playback must mix the same values in the same order.
  h = (h ^ v) * 0xFF51AFD7ED558CCDull;
  return h ^ (h >> 33);
}

// The exact bit pattern, not the value: the smallest rounding difference shows, and 0.0 differs
// from -0.0. Returned as 64 bits so that callers can shift a second float into the upper half.
std::uint64_t Bits(float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, sizeof v);
  return v;
}

std::uint64_t MixText(std::uint64_t h, const std::string& s) {
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    h = Mix(h, w);
  }
  // The last zero to seven bytes share a word with the length, which comes first: "ab" gives 2,
  // then 0x261, then 0x26162. A text whose size is a multiple of eight still mixes in its length.
  std::uint64_t tail = s.size();
  for (; i < s.size(); ++i) tail = (tail << 8) | static_cast<unsigned char>(s[i]);
  return Mix(h, tail);
}

std::uint64_t MixTree(std::uint64_t h, const GameObject& o) {
  h = MixText(h, o.name);
  // The child count goes in beside the active flag, so that a child moved up to be its parent's
  // sibling changes the result even where the order of the walk stays the same.
  h = Mix(h, (o.activeSelf() ? 1u : 0u) | (static_cast<std::uint64_t>(o.childCount()) << 1));
  // Two floats to a word halve the calls to Mix. Position, rotation and the x and y scale are
  // covered; what components hold is not.
  h = Mix(h, Bits(o.localPosition.x) | (Bits(o.localPosition.y) << 32));
  h = Mix(h, Bits(o.localPosition.z) | (Bits(o.localRotation) << 32));
  h = Mix(h, Bits(o.localScale.x) | (Bits(o.localScale.y) << 32));
  for (const auto& c : o.children()) h = MixTree(h, *c);
  return h;
}

std::uint32_t Fold(std::uint64_t h) { return static_cast<std::uint32_t>(h ^ (h >> 32)); }

}  // namespace

// Keeps the digits and turns the space into a dash: the time above becomes "20270102-105319". With
// fixed widths and the year first, sorting names sorts by time, which SessionRecorder::Start
// relies on when it removes the oldest files.
std::string LocalFileStamp() {
  const std::string t = DesktopDevice::SystemNow().ToString();  // "2027-01-02 10:53:19"
  std::string out;
  for (char c : t) {
    if (c >= '0' && c <= '9') out += c;
    if (c == ' ') out += '-';
  }
  return out;
}

namespace {

// An upper bound of what one frame adds to the file.
std::size_t FrameBound(const RawInput& in, const std::vector<replay::WebEvent>& web) {
  // Room is asked with this figure before the frame is encoded, so it must not fall below what the
  // encoder writes; raise it when the format grows. Two fingers and one reply with 100 bytes of
  // text count as 96 + 48 + 148 = 292.
  std::size_t n = 96 + in.fingers.size() * 24 + in.text.size();
  for (const auto& e : web) n += 48 + e.text.size() + e.error.size();
  return n;
}

// Room kept for the end record and the last chunk's head and check.
constexpr std::size_t kEndReserve = 96;
// A commit comes after 60 frames or 64 KiB of pending data, whichever is first; that bounds what a
// crash can take from the file.
constexpr std::uint64_t kCommitFrames = 60;
constexpr std::size_t kCommitBytes = 64u << 10;

// One write may take only part of the bytes, so the loop goes on from where it stopped. An
// interrupted call is repeated; a result of 0 counts as failure, as it would otherwise loop for
// ever. On an error errno is left for the caller's message.
bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// ------------------------------------------------------------------ digests

std::uint64_t ContentDigest(const std::string& dir) {
  // Lists the files, sorts them and makes a cheap signature from names, sizes and times. Only when
  // that signature is new for this folder are the contents read and hashed.
  std::vector<std::pair<std::string, fs::path>> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, fs::directory_options::follow_directory_symlink, ec), end;
       !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    // The path below the folder, the same wherever the folder lies.
    const std::string full = it->path().generic_string();
    // Skips the folder and the slash after it: for "data", the file "data/a/b.txt" is named
    // "a/b.txt". The min keeps substr from throwing on a path that is too short.
    files.emplace_back(full.substr(std::min(full.size(), dir.size() + 1)), it->path());
  }
  // Directory iteration has no fixed order, and the hash depends on order.
  std::sort(files.begin(), files.end());
  // The same folder is digested once per process unless a file changed
  // (every game of a test process starts on the same content).
  Hash64 signature;
  for (auto& [name, path] : files) {
    signature.Add(name).Add(static_cast<std::uint64_t>(fs::file_size(path, ec)));
    const auto when = fs::last_write_time(path, ec);
    signature.Add(static_cast<std::uint64_t>(when.time_since_epoch().count()));
  }
  static std::mutex lock;
  static std::map<std::pair<std::string, std::uint64_t>, std::uint64_t> known;
  // Held while the files are read as well, so that a second thread asking for the same folder
  // waits and then finds the result.
  std::lock_guard<std::mutex> hold(lock);
  const auto key = std::make_pair(dir, signature.value());
  if (auto it = known.find(key); it != known.end()) return it->second;
  Hash64 h;
  std::string bytes;
  for (auto& [name, path] : files) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Name and size go in ahead of the bytes, so that moving bytes from the end of one file to the
    // start of the next changes the digest.
    h.Add(name).Add(static_cast<std::uint64_t>(bytes.size())).Add(bytes);
  }
  known[key] = h.value();
  return h.value();
}

std::string StoreBytes(const DevicePrefs& prefs) {
  // The map puts the keys in order, so equal stores give equal bytes however All() lists them.
  std::map<std::string, DevicePrefs::Value> values;
  for (auto& [k, v] : prefs.All()) values[k] = v;
  return FilePrefs::Serialise(values);
}

std::uint64_t StoreDigest(const DevicePrefs& prefs) { return Hash64().Add(StoreBytes(prefs)).value(); }

std::uint64_t TreeDigest() {
  // Zero stands for "no engine", as there are no scenes to describe then.
  if (!Engine::CurrentOrNull()) return 0;
  return Hash64().Add(Automation::AllScenesJson()).value();
}

// ----------------------------------------------------------- StateChecksums

StateChecksums::StateChecksums(Engine& engine, const TrackedPrefs& prefs, std::function<std::uint32_t()> requests,
                               std::uint64_t treeBase)
    : engine_(engine), prefs_(prefs), requests_(std::move(requests)), treeBase_(treeBase) {}

// The cheap check made at every frame: it reads counters and running hashes and walks no objects.
// A stray random draw, a different store write, or an object or web request too many shows here on
// the frame it happens.
std::uint32_t StateChecksums::Shape() const {
  std::uint64_t h = Mix(0, Random::StateDigest());
  h = Mix(h, prefs_.writeHash());
  h = Mix(h, engine_.componentCount());
  // The tree version counts for the whole process, so the value at the start is taken off. With a
  // base of 500 and a version of 512 this mixes 12, the same as in a process where no game ran
  // before.
  h = Mix(h, GameObject::treeVersion() - treeBase_);
  h = Mix(h, requests_());
  return Fold(h);
}

// Visits every object of the loaded scenes, which is why EndFrame asks for it only at the frames
// DeepAt picks. It finds what Shape cannot, such as an object that stands in a different place.
std::uint32_t StateChecksums::Deep() const {
  std::uint64_t h = 0;
  for (Scene* s : engine_.scenes().loadedScenes()) {
    h = MixText(h, s->name);
    for (const auto& root : s->roots) h = MixTree(h, *root);
  }
  return Fold(h);
}

// ----------------------------------------------------------- SessionRecorder

std::unique_ptr<SessionRecorder> SessionRecorder::Start(const Settings& settings, replay::Header header) {
  std::error_code ec;
  fs::create_directories(settings.folder, ec);
  if (ec) {
    Log::Warn("Replay: cannot make " + settings.folder + " (" + ec.message() + "); this session is not recorded");
    return nullptr;
  }
  // Encoded here only to measure it. A header that leaves no space for the end record could never
  // become a complete replay, so nothing is created or removed for it.
  const std::size_t opening = replay::Encoder().Opening(header).size();
  if (opening + kEndReserve > settings.limit) {
    Log::Warn("Replay: the store alone (" + std::to_string(opening) + " bytes) exceeds the replay limit of " +
              std::to_string(settings.limit) + " bytes; this session is not recorded");
    return nullptr;
  }
  // The oldest sessions go, so that with this one `keep` are left.
  std::vector<std::string> old;
  for (fs::directory_iterator it(settings.folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Only names with the replay prefix and extension may be removed; other files in the folder
    // stay. The size test keeps the subtraction in compare from wrapping below zero.
    if (name.rfind(kPrefix, 0) == 0 && name.size() > std::strlen(kExtension) &&
        name.compare(name.size() - std::strlen(kExtension), std::string::npos, kExtension) == 0)
      old.push_back(name);
  }
  std::sort(old.begin(), old.end());
  const std::size_t keep = static_cast<std::size_t>(std::max(1, settings.keep));
  // Makes space for the new file too: with 10 old files and keep at 10 one goes, leaving 9 and
  // this session; with 3 old files none goes. Keep is at least 1, the session itself.
  for (std::size_t i = 0; i + keep <= old.size(); ++i) fs::remove(fs::path(settings.folder) / old[i], ec);

  const std::string stem = settings.folder + "/" + kPrefix + LocalFileStamp() + "-";
  // The number tells apart sessions that start within the same second.
  for (int n = 1; n < 1000; ++n) {
    char seq[8];
    std::snprintf(seq, sizeof seq, "%03d", n);
    const std::string path = stem + seq + kExtension;
    // O_EXCL makes the call fail when the name is taken, so two processes cannot record into one
    // file. Mode 0600 leaves the file to its owner, and O_CLOEXEC keeps child processes from
    // inheriting it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return std::unique_ptr<SessionRecorder>(new SessionRecorder(settings, std::move(header), path, fd));
    // Only a taken name is worth another number; other errors end the search.
    if (errno != EEXIST) {
      Log::Warn("Replay: cannot create " + path + ": " + std::strerror(errno) + "; this session is not recorded");
      return nullptr;
    }
  }
  Log::Warn("Replay: no free file name in " + settings.folder + "; this session is not recorded");
  return nullptr;
}

SessionRecorder::SessionRecorder(const Settings& settings, replay::Header header, std::string path, int fd)
    : settings_(settings), header_(std::move(header)), path_(std::move(path)), fd_(fd) {
  // The opening is written with the first commit; until then Room has to count it as still to
  // come.
  openingSize_ = replay::Encoder().Opening(header_).size();
}

SessionRecorder::~SessionRecorder() {
  // Closes the file without an end record; Finish is what writes one.
  if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<TrackedPrefs> SessionRecorder::Track(std::unique_ptr<DevicePrefs> prefs) {
  auto tracked = std::make_unique<TrackedPrefs>(std::move(prefs));
  // The caller owns the tracked prefs. The recorder keeps a bare pointer, which EndNow still reads
  // when the session stops, so the prefs must live until then.
  prefs_ = tracked.get();
  return tracked;
}

std::unique_ptr<RecordingWeb> SessionRecorder::Record(std::unique_ptr<WebClient> web) {
  // The callback holds `this`, so the recorder must outlive the web client it hands out here.
  auto recording = std::make_unique<RecordingWeb>(std::move(web), [this](replay::WebEvent e) { OnWeb(std::move(e)); });
  web_ = recording.get();
  return recording;
}

void SessionRecorder::Attach(Engine& engine, std::uint64_t treeBase) {
  engine_ = &engine;
  RecordingWeb* web = web_;
  // Track must have been called before, as prefs_ is dereferenced here; Record may be left out,
  // and the request count is then 0. Attach has to come before the first frame ends, since
  // EndFrame uses checks_ unasked.
  checks_ = std::make_unique<StateChecksums>(engine, *prefs_, [web] { return web ? web->requests() : 0u; }, treeBase);
}

// Asked before anything is added to the encoder. When the bytes no longer fit it ends the
// recording itself, so a caller that gets false has only to drop its event.
bool SessionRecorder::Room(std::size_t bytes) {
  if (!recording_) return false;
  const std::size_t opening = opened_ ? 0 : openingSize_;
  // With a limit of 1000000, 990000 bytes committed and 9800 pending, the reserve of 96 leaves
  // 104: a frame bounded at 96 still fits, one bounded at 120 ends the recording.
  if (bytes_.size() + opening + encoder_.pendingBytes() + bytes + kEndReserve <= settings_.limit) return true;
  Log::Warn("Replay: this session's replay reached its limit of " + std::to_string(settings_.limit) +
            " bytes at frame " + std::to_string(frames_) + "; the rest of the session is not recorded (" + path_ +
            " plays up to there)");
  // This clears recording_, so the warning above appears once per session.
  Stop(replay::EndKind::Limit);
  return false;
}

void SessionRecorder::WriteFile(const std::string& bytes) {
  if (fd_ < 0 || bytes.empty()) return;
  if (WriteAll(fd_, bytes)) return;
  Log::Error("Replay: cannot write " + path_ + ": " + std::strerror(errno) +
             "; the file stops here (a bug report still holds the whole session)");
  ::close(fd_);
  // Only the file ends here. Commit and Stop add to bytes_ before they write, so the copy in
  // memory goes on growing and WriteCopy can still give the whole session.
  fd_ = -1;
}

void SessionRecorder::Commit() {
  std::string out;
  // The opening must be the first thing in the file and go in only once, so it travels with the
  // first chunk.
  if (!opened_) {
    out = encoder_.Opening(header_);
    opened_ = true;
  }
  out += encoder_.TakeChunk();
  bytes_ += out;
  WriteFile(out);
  sinceCommit_ = 0;
}

replay::End SessionRecorder::EndNow(replay::EndKind kind) const {
  replay::End end;
  end.kind = kind;
  // Counts the frames that were added, so a frame the limit turned away is not included.
  end.frames = frames_;
  // A limit can stop the recording in the middle of a frame, when the state
  // is already past the last frame kept: there is nothing to compare then.
  if (kind != replay::EndKind::Limit) {
    end.storeDigest = prefs_ ? StoreDigest(*prefs_) : 0;
    end.treeDigest = TreeDigest();
  }
  return end;
}

void SessionRecorder::Stop(replay::EndKind kind) {
  if (!recording_) return;
  // A session that stops before its first commit still needs its opening ahead of the end record.
  if (!opened_) Commit();
  const std::string out = encoder_.EndChunk(EndNow(kind));
  bytes_ += out;
  WriteFile(out);
  recording_ = false;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void SessionRecorder::OnWeb(replay::WebEvent event) {
  if (!recording_ || finished_) return;
  // Events within a frame wait for EndFrame and are stored with that frame; those between frames
  // become steps of their own. ReplayPlayer::TakeRequest looks for them in the same two places.
  if (inFrame_) {
    frameWeb_.push_back(std::move(event));
    return;
  }
  if (Room(48 + event.text.size() + event.error.size())) encoder_.AddWeb(event);
}

void SessionRecorder::BeginFrame(double& dt, Input& input) {
  if (!recording_) return;
  dt_ = dt;
  // Copied before the frame runs, since the frame may change the pending input. The recorder only
  // reads dt and input; ReplayPlayer::BeginFrame overwrites both.
  input_ = input.pending();
  frameWeb_.clear();
  inFrame_ = true;
}

void SessionRecorder::EndFrame() {
  if (!recording_ || !inFrame_) return;
  inFrame_ = false;
  const std::uint64_t number = frames_ + 1;
  // Taken when the frame's work is done, the same point at which ReplayPlayer::EndFrame compares.
  const std::uint32_t checksum = checks_->Shape();
  std::optional<std::uint32_t> deep;
  if (StateChecksums::DeepAt(number)) deep = checks_->Deep();
  // When the frame does not fit, it is dropped whole and frames_ stays at the last one kept.
  if (!Room(FrameBound(input_, frameWeb_))) return;
  encoder_.AddFrame(dt_, input_, checksum, deep, frameWeb_);
  frameWeb_.clear();
  frames_ = number;
  if (++sinceCommit_ >= kCommitFrames || encoder_.pendingBytes() >= kCommitBytes) Commit();
}

void SessionRecorder::Paused(bool paused) {
  if (Room(4)) encoder_.AddPause(paused);
}

void SessionRecorder::CommandStarted(const std::string& line) {
  // Stored when the command starts, so that the frames it runs follow it and its answer comes
  // after them. ReplayPlayer::Play expects that order.
  if (Room(16 + line.size())) encoder_.AddCommand(line);
}

void SessionRecorder::CommandEnded(const std::string& answer) {
  if (!Room(8)) return;
  // Only a hash of the answer is kept: playback can tell that an answer differs, but not what the
  // recorded one said.
  encoder_.AddAnswer(replay::AnswerHash(answer));
  // A script's progress is on disk after every command.
  Commit();
}

bool SessionRecorder::RealTimeUp(bool wallClock) {
  // Stored only when a wait really ran out of real time. Playback then ends the wait at this step,
  // however fast its machine is.
  if (wallClock && Room(4)) encoder_.AddRealTimeUp();
  return wallClock;
}

void SessionRecorder::ClockMoved(double localOffset, double unixOffset) {
  if (Room(20)) encoder_.AddClock(localOffset, unixOffset);
}

bool SessionRecorder::WriteCopy(const std::string& path, std::string& error) {
  std::string copy;
  if (recording_) {
    Commit();
    // The end record is made by a copy of the encoder, so the session being recorded goes on as if
    // no report had been made.
    replay::Encoder end = encoder_;
    copy = bytes_ + end.EndChunk(EndNow(replay::EndKind::Report));
  } else {
    copy = bytes_;  // ends with its end record already
  }
  // Written beside the target and then renamed, so that a failed write does not leave half a
  // replay under the wanted name.
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(copy.data(), static_cast<std::streamsize>(copy.size()));
    // Also catches a file that could not be opened, as the stream is then already in a failed
    // state.
    if (!out.flush()) {
      error = "cannot write " + temp;
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) {
    error = "cannot move " + temp + " to " + path + ": " + ec.message();
    return false;
  }
  return true;
}

void SessionRecorder::Finish() {
  if (finished_) return;
  // Does nothing when the limit has already stopped the recording: its end record stays of the
  // kind Limit.
  Stop(replay::EndKind::Quit);
  finished_ = true;
}

// -------------------------------------------------------------- ReplayPlayer

namespace {

const char* StepName(const replay::Step& s, const replay::Replay& r) {
  switch (s.kind) {
    case replay::StepKind::Frame: return "a frame";
    case replay::StepKind::Command: return "a command";
    case replay::StepKind::Answer: return "a command's answer";
    case replay::StepKind::Pause: return "a pause";
    case replay::StepKind::Clock: return "a move of the clock";
    case replay::StepKind::RealTimeUp: return "a wait running out of time";
    case replay::StepKind::Web: return r.web[s.index].reply ? "a web reply" : "a web request";
  }
  return "a step";
}

// A command as a report names it: its first words.
std::string Short(const std::string& line) { return line.size() <= 60 ? line : line.substr(0, 57) + "..."; }

// A `shot` writes a picture: its answer tells of the machine, not the game.
bool AnswerTellsOfTheMachine(const std::string& line) { return line.rfind("shot", 0) == 0; }

std::string Hex32(std::uint32_t v) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08x", v);
  return buf;
}

}  // namespace

void ReplayPlayer::Attach(Engine& engine, TrackedPrefs& prefs, ReplayWeb& web, HeadlessDevice& device,
                          std::uint64_t treeBase) {
  engine_ = &engine;
  web_ = &web;
  device_ = &device;
  ReplayWeb* w = &web;
  // The same values as in the recorder's Attach, in the same form; otherwise the first checksum
  // would already differ.
  checks_ = std::make_unique<StateChecksums>(engine, prefs, [w] { return w->requests(); }, treeBase);
}

void ReplayPlayer::Part(const std::string& what) {
  // The first difference is the one to report, as later ones may merely follow from it. A text
  // here is also the sign for Play and the frame hooks to stop.
  if (parted_.empty()) parted_ = what;
}

void ReplayPlayer::Stop(Outcome outcome, Input& input) {
  // What a frame left behind it: the pointer and held keys stay, what lasts
  // one frame is gone. A command cut short must not leave its next press.
  if (played_ > 0) {
    const replay::Step* last = nullptr;
    // Looks backwards from the current step for a frame, passing over commands, pauses and the
    // like, which carry no input.
    for (std::size_t i = std::min(si_, r_.steps.size()); i-- > 0;)
      if (r_.steps[i].kind == replay::StepKind::Frame) {
        last = &r_.steps[i];
        break;
      }
    RawInput left = last ? r_.inputs[r_.frames[last->index].input] : RawInput{};
    left.keys.fill(false);
    left.fingers.clear();
    left.scroll = 0;
    left.text.clear();
    input.pending() = left;
  } else {
    input.pending() = RawInput{};
  }
  inFrame_ = false;
  // Does not return. The exception leaves the engine's step and a running command from within and
  // is caught in Play, which returns the outcome.
  throw Halt{outcome};
}

ReplayPlayer::Outcome ReplayPlayer::Play(Automation& automation) {
  try {
    while (true) {
      if (!parted_.empty()) return Outcome::Parted;
      if (settings_.until && played_ >= *settings_.until) return Outcome::Until;
      const replay::Step* st = Next();
      if (!st) return Outcome::End;
      switch (st->kind) {
        // The step is not moved on here: EndFrame does it once the frame has been compared.
        case replay::StepKind::Frame:
          engine_->Step(r_.frames[st->index].dt);
          break;
        case replay::StepKind::Command: {
          const std::string& line = r_.commands[st->index];
          // Moved on before the command runs, because the frames, waits and requests the command
          // makes are matched against the steps after it.
          ++si_;
          const std::string answer = automation.Run(line).value_or("");
          if (!parted_.empty()) return Outcome::Parted;
          const replay::Step* next = Next();
          if (!next) return Outcome::End;  // the recording stopped inside the command
          if (next->kind != replay::StepKind::Answer) {
            Part(FrameName() + ": the command `" + Short(line) + "` ended; the recording has " + StepName(*next, r_) +
                 " of it first");
            return Outcome::Parted;
          }
          if (next->index != replay::AnswerHash(answer) && !AnswerTellsOfTheMachine(line)) {
            Part(FrameName() + ": the answer to `" + Short(line) + "` differs from the recording's (now: " +
                 Short(answer) + ")");
            return Outcome::Parted;
          }
          ++si_;
          break;
        }
        case replay::StepKind::Pause:
          ++si_;
          // A pause step has no table entry: its index is itself the flag, 0 for resumed.
          engine_->SetPaused(st->index != 0);
          break;
        case replay::StepKind::Clock:
          ++si_;
          device_->clockOffset = r_.clocks[st->index].first;
          break;
        // These steps are taken up by the game's own doing: an answer after its command, the
        // others in RealTimeUp and TakeRequest. Meeting one here means that the game did not do
        // its part.
        case replay::StepKind::Answer:
        case replay::StepKind::RealTimeUp:
        case replay::StepKind::Web:
          Part(FrameName() + ": the recording has " + StepName(*st, r_) + " where the game did nothing");
          return Outcome::Parted;
      }
    }
  } catch (const Halt& halt) {
    return halt.outcome;
  }
}

void ReplayPlayer::BeginFrame(double& dt, Input& input) {
  if (!parted_.empty()) Stop(Outcome::Parted, input);
  if (settings_.until && played_ >= *settings_.until) Stop(Outcome::Until, input);
  const replay::Step* st = Next();
  if (!st) {
    // Past the end of a whole session the game runs a frame it never ran;
    // a recording cut short (its limit, a report, a crash) just ends.
    if (r_.end && r_.end->kind == replay::EndKind::Quit)
      Part(FrameName() + ": the game runs on past the recording's last frame");
    Stop(parted_.empty() ? Outcome::End : Outcome::Parted, input);
  }
  if (st->kind != replay::StepKind::Frame) {
    Part(FrameName() + ": the game runs a frame where the recording has " + StepName(*st, r_));
    Stop(Outcome::Parted, input);
  }
  const replay::Frame& f = r_.frames[st->index];
  // The recorded frame length and input replace what the caller passed in.
  dt = f.dt;
  input.pending() = r_.inputs[f.input];
  // One frame record can stand for a run of `count` frames. Its web events belong to the first of
  // them; the repeats get an empty range.
  webPos_ = repeat_ == 0 ? f.webBegin : 0;
  webEnd_ = repeat_ == 0 ? f.webEnd : 0;
  inFrame_ = true;
}

void ReplayPlayer::EndFrame() {
  inFrame_ = false;
  // Raised before the checks, so that the reports number frames from 1, as the recorder does.
  ++played_;
  if (!parted_.empty()) throw Halt{Outcome::Parted};
  const replay::Frame& f = r_.frames[r_.steps[si_].index];
  // Asked before the checksum, since a missing request would change that as well and this report
  // says more.
  if (webPos_ < webEnd_) {
    Part("frame " + std::to_string(played_) + ": the recording has " +
         (r_.web[webPos_].reply ? "a web reply" : "a web request") + " in this frame that the game did not make");
    throw Halt{Outcome::Parted};
  }
  if (const std::uint32_t now = checks_->Shape(); now != f.checksum) {
    Part("frame " + std::to_string(played_) + ": the game's state differs from the recording's (checksum " +
         Hex32(now) + ", recorded " + Hex32(f.checksum) + ")");
    throw Halt{Outcome::Parted};
  }
  if (repeat_ == 0 && f.deep && checks_->Deep() != f.deepChecksum) {
    Part("frame " + std::to_string(played_) +
         ": the scene differs from the recording's (its objects' names, places, sizes or turns)");
    throw Halt{Outcome::Parted};
  }
  // With a count of 3 the step stays for repeats 0 and 1 and is left after the third frame.
  if (++repeat_ >= f.count) {
    ++si_;
    repeat_ = 0;
  }
  if (settings_.pace && !settings_.pace(f.dt)) throw Halt{Outcome::Closed};
}

// The argument, whether real time is up on this machine, is ignored: the recording alone decides
// where a wait runs out.
bool ReplayPlayer::RealTimeUp(bool) {
  const replay::Step* st = Next();
  if (st && st->kind == replay::StepKind::RealTimeUp) {
    ++si_;
    return true;
  }
  return false;
}

bool ReplayPlayer::TakeRequest(std::uint32_t id, std::uint32_t digest, std::optional<replay::WebEvent>& atOnce) {
  if (!parted_.empty()) return false;
  // Number and digest must both match, so a request sent in the right place but with other
  // contents counts as a difference.
  auto isRequest = [&](const replay::WebEvent& e) { return !e.reply && e.request == id && e.digest == digest; };
  auto isAtOnce = [&](const replay::WebEvent& e) { return e.reply && e.atOnce && e.request == id; };
  if (inFrame_) {
    if (webPos_ >= webEnd_ || !isRequest(r_.web[webPos_])) {
      Part(FrameName() + ": the game makes a web request (number " + std::to_string(id) +
           ") that the recording does not have there");
      return false;
    }
    ++webPos_;
    // A reply recorded as given at once follows its request directly; it is handed back through
    // `atOnce` and passed over, so that TakeReplies does not meet it.
    if (webPos_ < webEnd_ && isAtOnce(r_.web[webPos_])) atOnce = r_.web[webPos_++];
    return true;
  }
  const replay::Step* st = Next();
  if (!st || st->kind != replay::StepKind::Web || !isRequest(r_.web[st->index])) {
    Part(FrameName() + ": the game makes a web request (number " + std::to_string(id) +
         ") between frames that the recording does not have");
    return false;
  }
  // Between frames the request and its immediate reply are two steps, each moved past on its own.
  ++si_;
  st = Next();
  if (st && st->kind == replay::StepKind::Web && isAtOnce(r_.web[st->index])) {
    atOnce = r_.web[st->index];
    ++si_;
  }
  return true;
}

std::vector<replay::WebEvent> ReplayPlayer::TakeReplies() {
  std::vector<replay::WebEvent> out;
  // Replies arrive only within frames. The loop below stops at the first request, which the game
  // has to make before the replies after it are due.
  if (!inFrame_) return out;
  while (webPos_ < webEnd_ && r_.web[webPos_].reply && !r_.web[webPos_].atOnce) out.push_back(r_.web[webPos_++]);
  return out;
}

}  // namespace mc
