// Sessions recorded and played again.
//
// SessionRecorder keeps everything that reaches one session of the game from
// outside (the input of every frame with its frame time, the automation
// commands, the web's replies, the clock's moves, pauses) in a replay file
// under <data>/replays, with a checksum of the game's state after every
// frame. ReplayPlayer plays such a file again: it hands each frame its
// recorded time and input, answers the web from the recording, and stops at
// the first frame whose checksum differs from the recorded one, naming it.
//
// The checksum of every frame covers the random numbers drawn, every store
// write, the web requests made and the scene tree's shape (objects made,
// destroyed, shown or hidden, components added); every kDeepEvery frames a
// deep checksum adds every object's name, position, scale and turn. The end
// record holds the digests of the whole store and of the whole scene tree
// as `tree` shows it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/mergecase/automation.h"
#include "engine/core/engine.h"
#include "engine/device/replay_format.h"
#include "engine/device/replay_services.h"

namespace mc {

class HeadlessDevice;

// The digest of a content folder: every file's path below it and its bytes,
// in path order.
std::uint64_t ContentDigest(const std::string& dir);
// The store as its file holds it (byte for byte), and the digest of that.
std::string StoreBytes(const DevicePrefs& prefs);
std::uint64_t StoreDigest(const DevicePrefs& prefs);
// The digest of every scene as the automation's `tree` shows it.
std::uint64_t TreeDigest();
// "20270102-105319": the system's local time, for file names.
std::string LocalFileStamp();

// The state checksums of a frame, as recorder and player both take them.
class StateChecksums {
 public:
  static constexpr std::uint64_t kDeepEvery = 60;
  // `treeBase`: the tree version when the session's first object was yet to
  // be made (what came before belongs to no session).
  StateChecksums(Engine& engine, const TrackedPrefs& prefs, std::function<std::uint32_t()> requests,
                 std::uint64_t treeBase);
  std::uint32_t Shape() const;
  std::uint32_t Deep() const;
  // Whether the frame numbered `frame` (from 1) carries a deep checksum.
  static bool DeepAt(std::uint64_t frame) { return frame % kDeepEvery == 0; }

 private:
  Engine& engine_;
  const TrackedPrefs& prefs_;
  std::function<std::uint32_t()> requests_;
  std::uint64_t treeBase_;
};

class SessionRecorder : public FrameObserver, public Automation::Observer {
 public:
  struct Settings {
    std::string folder;              // <data>/replays
    std::size_t limit = 8u << 20;    // bytes one session's replay may take
    int keep = 20;                   // sessions kept, this one included
  };
  static constexpr const char* kPrefix = "session-";
  static constexpr const char* kExtension = ".mcreplay";

  // Makes the session's file (and drops the oldest beyond `keep`); none,
  // logged, when it cannot.
  static std::unique_ptr<SessionRecorder> Start(const Settings& settings, replay::Header header);
  ~SessionRecorder() override;

  // The store and web services it stands between: the app hands its own
  // and uses what comes back.
  std::unique_ptr<TrackedPrefs> Track(std::unique_ptr<DevicePrefs> prefs);
  std::unique_ptr<RecordingWeb> Record(std::unique_ptr<WebClient> web);
  // Starts watching `engine`'s frames (after Track and Record).
  void Attach(Engine& engine, std::uint64_t treeBase);
  // How the session runs, known once the window has opened or failed to;
  // set before the first frame.
  void SetWindow(bool window) { header_.window = window; }

  void BeginFrame(double& dt, Input& input) override;
  void EndFrame() override;
  void Paused(bool paused) override;
  void CommandStarted(const std::string& line) override;
  void CommandEnded(const std::string& answer) override;
  bool RealTimeUp(bool wallClock) override;
  // The device clock was moved to the system's.
  void ClockMoved(double localOffset, double unixOffset);

  // Writes the session so far as a whole replay into `path` (a bug report);
  // false with `error` when it cannot.
  bool WriteCopy(const std::string& path, std::string& error);
  // The session is over (the game has heard that it quits): writes the end
  // record and closes the file.
  void Finish();

  const std::string& path() const { return path_; }
  std::uint64_t frames() const { return frames_; }
  // False once the size limit stopped the recording (or writing failed).
  bool recording() const { return recording_; }

 private:
  SessionRecorder(const Settings& settings, replay::Header header, std::string path, int fd);
  // Whether `bytes` more fit under the limit; stops the recording when not.
  bool Room(std::size_t bytes);
  void Commit();
  void WriteFile(const std::string& bytes);
  void Stop(replay::EndKind kind);
  replay::End EndNow(replay::EndKind kind) const;
  void OnWeb(replay::WebEvent event);

  Settings settings_;
  replay::Header header_;
  std::string path_;
  int fd_ = -1;
  replay::Encoder encoder_;
  std::string bytes_;  // the file so far, as written
  bool opened_ = false;  // the opening is in bytes_
  std::size_t openingSize_ = 0;
  bool recording_ = true;
  bool finished_ = false;
  TrackedPrefs* prefs_ = nullptr;
  RecordingWeb* web_ = nullptr;
  Engine* engine_ = nullptr;
  std::unique_ptr<StateChecksums> checks_;
  // The frame under way.
  bool inFrame_ = false;
  double dt_ = 0;
  RawInput input_;
  std::vector<replay::WebEvent> frameWeb_;
  std::uint64_t frames_ = 0;
  std::uint64_t sinceCommit_ = 0;
};

class ReplayPlayer : public FrameObserver, public Automation::Observer, public ReplayWeb::Source {
 public:
  enum class Outcome {
    End,     // played every step the recording holds
    Until,   // stopped after the frame asked for
    Parted,  // the game did something the recording does not hold
    Closed,  // the window was closed
  };
  struct Settings {
    std::optional<std::uint64_t> until;  // stop after this frame (0: before the first)
    // After every frame, with its time: a window paces and draws; false
    // stops the replay (the window was closed).
    std::function<bool(double dt)> pace;
  };

  explicit ReplayPlayer(const replay::Replay& replay) : r_(replay) {}
  void SetSettings(Settings settings) { settings_ = std::move(settings); }
  // The services it drives; before Play.
  void Attach(Engine& engine, TrackedPrefs& prefs, ReplayWeb& web, HeadlessDevice& device, std::uint64_t treeBase);

  // Plays the recording's steps, running its commands through `automation`.
  Outcome Play(Automation& automation);
  // What parted, starting with the frame: "frame 12: ...".
  const std::string& parted() const { return parted_; }
  std::uint64_t framesPlayed() const { return played_; }

  void BeginFrame(double& dt, Input& input) override;
  void EndFrame() override;
  void CommandStarted(const std::string&) override {}
  void CommandEnded(const std::string&) override {}
  bool RealTimeUp(bool wallClock) override;
  bool KeepsPace() const override { return false; }
  bool TakeRequest(std::uint32_t id, std::uint32_t digest, std::optional<replay::WebEvent>& atOnce) override;
  std::vector<replay::WebEvent> TakeReplies() override;

 private:
  struct Halt {
    Outcome outcome;
  };
  void Part(const std::string& what);
  [[noreturn]] void Stop(Outcome outcome, Input& input);
  const replay::Step* Next() const { return si_ < r_.steps.size() ? &r_.steps[si_] : nullptr; }
  std::string FrameName() const { return "frame " + std::to_string(played_ + 1); }

  const replay::Replay& r_;
  Settings settings_;
  Engine* engine_ = nullptr;
  ReplayWeb* web_ = nullptr;
  HeadlessDevice* device_ = nullptr;
  std::unique_ptr<StateChecksums> checks_;
  std::size_t si_ = 0;        // the next step
  std::uint64_t repeat_ = 0;  // frames of the current run already played
  std::uint64_t played_ = 0;
  bool inFrame_ = false;
  std::uint32_t webPos_ = 0, webEnd_ = 0;  // the frame's web events not yet met
  std::string parted_;
};

}  // namespace mc
