// The application: builds the platform services, registers the scenes and
// runs frames in a window or under automation.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/mergecase/automation.h"
#include "app/mergecase/replay_session.h"
#include "engine/core/date_time.h"
#include "engine/core/engine.h"
#include "engine/device/platform.h"

namespace mc {

struct AppOptions {
  bool headless = false;
  std::string script;             // automation file; empty = standard input
  std::optional<std::uint64_t> seed;
  std::string dataDir;            // the device store and everything the game keeps
  std::optional<DateTime> clock;  // the device clock's start
  std::string serverUrl;          // empty = the embedded save server
  bool skipTutorial = false;
  bool allowOpenUrl = false;
  std::string location;           // a developer's start: this location in location mode
  std::string contentDir = MC_CONTENT_DIR;
  // The configuration text the embedded save server serves; empty = the
  // content's config/config.txt.
  std::string configFile;
  bool dataDirGiven = false;      // --data-dir was given (a replay writes nothing without it)
  // Tests: keep the device store in memory instead of a file.
  bool memoryStore = false;
  std::string appVersion = "1.4";

  // Every session is recorded into <data>/replays (replay_session.h).
  bool record = true;
  std::size_t replayLimit = 8u << 20;  // bytes one session's replay may take
  int replaysKept = 20;
  // --replay FILE: plays a recorded session instead of a new one.
  std::string replay;
  std::optional<std::uint64_t> until;  // --until FRAME: stop after that frame
  bool replayWindow = false;           // --window: play it in a window at its own speed
  bool partial = false;                // --partial: a replay cut short plays to its last whole frame
};

// Parses the command line; on error returns nullopt and sets `error`.
std::optional<AppOptions> ParseAppOptions(int argc, char** argv, std::string& error);
std::string AppUsage();

class DesktopDevice;
class DesktopWindow;

class App {
 public:
  explicit App(AppOptions options);
  ~App();

  // Creates the services and loads the start-up scene. False on a fatal error.
  bool Init();
  int RunHeadless(std::istream& in, std::ostream& out);
  int RunWindow();
  int Run();
  // Whether Init refused the replay file (the exit status is then 2).
  bool refused() const { return refused_; }

  // One command line: the application's own ("report") or the automation's.
  std::optional<std::string> RunCommand(const std::string& line);
  // Writes the session's replay so far and a picture of the screen into
  // <data>/reports (F9 in the window, `report` headless); `files` names them.
  struct Report {
    std::string folder, replay, picture;  // picture: empty when none could be drawn
  };
  bool WriteReport(Report& files, std::string& error);
  // The game quits once: the components hear it, the store is written and
  // the session's replay gets its end record.
  void Shutdown();
  SessionRecorder* recorder() { return recorder_.get(); }
  // The store and the web client as the app made them, beneath what
  // records or replays them (tests reach into them).
  DevicePrefs& store() { return *store_; }
  WebClient& web() { return *web_; }

  Engine& engine() { return *engine_; }
  Platform& platform() { return platform_; }
  Automation& automation() { return *automation_; }
  // Renders the current frame off screen; empty text on success.
  std::string Shot(const std::string& file);

 private:
  void RegisterScenes();
  void BuildServices(std::uint64_t seed);
  bool OpenReplay();
  bool Refuse(const std::string& why);
  void BuildReplayServices();
  int RunScript();
  int RunReplay();
  int AfterReplay(ReplayPlayer::Outcome outcome);
  int PlayLiveInWindow();
  // How long the game has nothing due that the window must wake for: the
  // engine's next timed routine, or 0 while a web request is under way.
  double SecondsToNextWake() const;
  void KeepShowing(const std::string& what);
  void ReportFromWindow();
  bool windowSession() const;
  // Reads the catalogue into a board that is dropped at once; the fault, or
  // an empty text.
  std::string CheckCatalogue();

  AppOptions options_;
  Platform platform_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Automation> automation_;
  std::unique_ptr<DesktopWindow> window_;
  DesktopDevice* device_ = nullptr;  // owned by platform_
  std::uint64_t treeBase_ = 0;       // the tree version before the session made anything
  std::unique_ptr<SessionRecorder> recorder_;
  DevicePrefs* store_ = nullptr;
  WebClient* web_ = nullptr;
  // Playing a replay: the file, its player and the services it drives.
  std::unique_ptr<replay::Replay> replay_;
  std::unique_ptr<ReplayPlayer> player_;
  TrackedPrefs* trackedPrefs_ = nullptr;
  ReplayWeb* replayWeb_ = nullptr;
  HeadlessDevice* replayDevice_ = nullptr;
  bool playing_ = false;  // while a replay plays, pictures are drawn but never written
  bool refused_ = false;
  bool shutDown_ = false;
  bool failed_ = false;  // the main board could not be built: the run fails
};

}  // namespace mc
