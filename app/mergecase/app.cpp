// Application set-up and the two ways of running it.
#include "app/mergecase/app.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "app/mergecase/game_activity.h"
#include "app/mergecase/game_setup.h"
#include "app/mergecase/idle_command.h"
#include "app/mergecase/in_process_web.h"
#include "app/mergecase/location_automation.h"
#include "engine/core/checksum.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/text_util.h"
#include "engine/desktop/curl_web.h"
#include "engine/desktop/desktop_device.h"
#include "engine/desktop/file_prefs.h"
#include "engine/desktop/frame_video.h"
#include "engine/desktop/logged_services.h"
#include "engine/desktop/offscreen_renderer.h"
#include "engine/desktop/renderer.h"
#include "engine/desktop/sdl_audio.h"
#include "engine/desktop/desktop_window.h"
#include "engine/device/headless.h"
#include "engine/device/replay_services.h"
#include "engine/ui/ui.h"
#include "game/screens/board_builder.h"
#include "game/board/game_field.h"
#include "game/ui/export_sprites.h"
#include "game/ui/take_screenshot.h"
#include "game/services/backend.h"

namespace mc {

std::string AppUsage() {
  return "usage: mergecase [--headless] [--script FILE] [--seed N] [--data-dir DIR]\n"
         "                 [--clock STAMP] [--server URL] [--skip-tutorial] [--allow-open-url]\n"
         "                 [--content DIR] [--config FILE] [--location NAME]\n"
         "       mergecase --replay FILE [--data-dir DIR] [--content DIR] [--until FRAME [--script FILE]]\n"
         "                 [--window] [--partial]\n";
}

namespace {
// An environment variable that is set but empty counts as unset. With XDG_DATA_HOME=/d the answer
// is /d/mergecase; with neither variable set it is a folder relative to the working directory.
std::string DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/mergecase";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/mergecase";
  return "mergecase-data";
}
}  // namespace

// Works in two passes: the loop reads each option and checks its own value, then the tests below
// it check which options go together. Nullopt with an empty error means that help was asked for,
// not that something was wrong. An option given twice keeps its last value.
std::optional<AppOptions> ParseAppOptions(int argc, char** argv, std::string& error) {
  AppOptions o;
  o.dataDir = DefaultDataDir();
  std::vector<std::string> given;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Captures the loop index by reference and moves it on, so the value is not read again as an
    // option. The next argument is taken whatever it looks like: in "--script --seed" the script
    // file is named "--seed".
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--script") {
      if (!value(o.script)) return std::nullopt;
      // A script implies headless. For a replay the last lines of this function set the flag
      // again.
      o.headless = true;
    } else if (a == "--seed") {
      if (!value(v)) return std::nullopt;
      auto n = text::ParseInt64(v);
      // Negative numbers are refused before the cast to unsigned, which would turn -1 into
      // 18446744073709551615.
      if (!n || *n < 0) {
        error = "--seed needs a whole number";
        return std::nullopt;
      }
      o.seed = static_cast<std::uint64_t>(*n);
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return std::nullopt;
      o.dataDirGiven = true;
    } else if (a == "--clock") {
      if (!value(v)) return std::nullopt;
      auto t = DateTime::ParseStamp(v);
      if (!t) {
        error = "--clock needs a date-time stamp (decimal of the packed 64-bit value)";
        return std::nullopt;
      }
      o.clock = *t;
    } else if (a == "--server") {
      if (!value(o.serverUrl)) return std::nullopt;
      // The game speaks HTTP to its server; any other address would only
      // fail at every request later.
      const std::string lower = text::ToLower(o.serverUrl);
      if (!text::StartsWith(lower, "http://") && !text::StartsWith(lower, "https://")) {
        error = "--server needs an http:// or https:// address";
        return std::nullopt;
      }
      // The prefix test above has ruled out an empty text, so back() has a character to read. The
      // stored address ends in a slash either way.
      if (o.serverUrl.back() != '/') o.serverUrl += '/';
    } else if (a == "--skip-tutorial") {
      o.skipTutorial = true;
    } else if (a == "--allow-open-url") {
      o.allowOpenUrl = true;
    } else if (a == "--content") {
      if (!value(o.contentDir)) return std::nullopt;
      std::error_code ec;
      // The error_code overload makes a path that cannot be examined count as "not a folder"
      // instead of throwing. The catalogue subfolder alone is what marks a content folder here.
      if (!std::filesystem::is_directory(std::filesystem::path(o.contentDir) / "catalogue", ec)) {
        error = "--content needs a content folder (with catalogue/, text/, config/, chapters/, art/): " +
                o.contentDir;
        return std::nullopt;
      }
      while (o.contentDir.size() > 1 && o.contentDir.back() == '/') o.contentDir.pop_back();
    } else if (a == "--config") {
      if (!value(o.configFile)) return std::nullopt;
      std::error_code ec;
      if (!std::filesystem::is_regular_file(o.configFile, ec)) {
        error = "--config needs a configuration file: " + o.configFile;
        return std::nullopt;
      }
    } else if (a == "--location") {
      if (!value(o.location)) return std::nullopt;
    } else if (a == "--replay") {
      if (!value(o.replay)) return std::nullopt;
    } else if (a == "--until") {
      if (!value(v)) return std::nullopt;
      auto n = text::ParseInt64(v);
      // The text must also be digits only, so a form such as "+5" is refused whatever the parser
      // makes of it.
      if (!n || *n < 0 || v.find_first_not_of("0123456789") != std::string::npos) {
        error = "--until needs a frame number (0 or more)";
        return std::nullopt;
      }
      o.until = static_cast<std::uint64_t>(*n);
    } else if (a == "--window") {
      o.replayWindow = true;
    } else if (a == "--partial") {
      o.partial = true;
    } else if (a == "--help" || a == "-h") {
      error = "";
      return std::nullopt;
    } else {
      error = "unknown option " + a;
      return std::nullopt;
    }
    // Only the option's name is kept, never its value, so a file that happens to be called
    // "--until" does not count as that option in the checks below.
    given.push_back(a);
  }
  if (!o.configFile.empty() && !o.serverUrl.empty()) {
    error = "--config is what the embedded save server serves; a --server serves its own configuration";
    return std::nullopt;
  }
  auto has = [&](const char* name) { return std::find(given.begin(), given.end(), name) != given.end(); };
  // An ordinary session ends its parsing inside this block; everything after it deals with replays
  // alone.
  if (o.replay.empty()) {
    for (const char* only : {"--until", "--window", "--partial"})
      if (has(only)) {
        error = std::string(only) + " goes with --replay FILE";
        return std::nullopt;
      }
    return o;
  }
  // A replay brings how its session ran; only where it plays is asked.
  for (const char* fixed : {"--seed", "--clock", "--server", "--config", "--skip-tutorial", "--location",
                            "--allow-open-url"})
    if (has(fixed)) {
      error = std::string(fixed) + " comes from the replay; leave it out";
      return std::nullopt;
    }
  // The frame is tested as an optional, not as a number, so --until 0 counts as given.
  if (has("--script") && !o.until) {
    error = "--script goes with --replay only after --until FRAME (the commands run once it stops)";
    return std::nullopt;
  }
  if (o.replayWindow && has("--headless")) {
    error = "--window and --headless: choose one";
    return std::nullopt;
  }
  // In a replay only --window decides this, and it overwrites the true that --script may have set
  // in the loop.
  o.headless = !o.replayWindow;
  return o;
}

App::App(AppOptions options) : options_(std::move(options)) {}

// The order matters. Shutdown still needs the engine, the store and the recorder. The automation
// holds a reference to the engine, so it goes first. The global platform pointer is cleared last,
// while platform_ still exists, because members are destroyed only after this body.
App::~App() {
  Shutdown();
  window_.reset();
  automation_.reset();
  engine_.reset();
  Platform::Set(nullptr);
}

// The flag is set before any work, so a second call does nothing: AfterReplay may call this and
// the destructor calls it again. The engine quits first so that what components store on quitting
// is in the flush and precedes the recorder's end. The null tests cover an Init that failed early.
void App::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  if (engine_) engine_->Quit();
  if (platform_.prefs) platform_.prefs->Flush();
  if (recorder_) recorder_->Finish();
}

// The replay is opened before anything else because it replaces the seed, clock and location in
// options_ that later steps read, and because a refused file should leave no folder behind.
// Services come next, then the catalogue check, then the observers, and the scenes last, so that
// the recorder is attached before the first scene loads.
bool App::Init() {
  if (!options_.replay.empty()) {
    if (!OpenReplay()) return false;
  }
  // A replay without --data-dir keeps its store in memory and so needs no folder. With memoryStore
  // a folder that cannot be made is not fatal either.
  if (!replay_ || options_.dataDirGiven) {
    std::error_code ec;
    std::filesystem::create_directories(options_.dataDir, ec);
    if (ec && !options_.memoryStore) {
      std::cerr << "cannot create the data folder " << options_.dataDir << ": " << ec.message() << "\n";
      return false;
    }
  }
  engine_ = std::make_unique<Engine>();
  // Everything from here on is the session's, and the same in its replay.
  treeBase_ = GameObject::treeVersion();
  EventSystem::Install();
  // The seed comes from the recording, else from --seed, else from the steady clock. Whichever is
  // used goes to BuildServices, which writes it into the recording's header, so a run without
  // --seed can be replayed too.
  const std::uint64_t seed =
      replay_ ? replay_->header.seed
      : options_.seed
          ? *options_.seed
          : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  Random::Seed(seed);

  if (replay_) {
    BuildReplayServices();
  } else {
    BuildServices(seed);
  }
  if (!options_.headless) platform_.audio = std::make_unique<SdlAudio>(options_.contentDir);
  // The story's video: the content's frame-sequence clips; a clip the
  // content lacks shows its subtitles over a dark picture for 6 s.
  platform_.video = std::make_unique<FrameVideo>(options_.contentDir, 6.0);
  // Has to follow the assignments above. A headless run, for one, has set no audio of its own.
  platform_.FillHeadless();
  Platform::Set(&platform_);

  Renderer::RegisterArtSizes(options_.contentDir);

  // The game cannot run without its catalogue: a broken one is refused here,
  // before a command is read or the store is written. (Every other content
  // file leaves out only its own broken part.)
  if (std::string fault = CheckCatalogue(); !fault.empty()) {
    Log::Error("The catalogue cannot be used: " + fault);
    std::cerr << "mergecase: the catalogue cannot be used: " << fault << "\n";
    return false;
  }

  // The client is looked up through platform_ on each call, so the pump reaches the outermost one,
  // which may be the recorder's or the replay's.
  engine_->AddFramePump([this] { platform_.web->Pump(); });
  automation_ = std::make_unique<Automation>(*engine_, [this](const std::string& f) { return Shot(f); });
  RegisterLocationAutomation(*engine_);
  RegisterGameActivity();
  RegisterIdleCommand();
  // One recorder watches both the engine's frames and the automation's commands. In a replay it is
  // null, since BuildServices does not run, and RunReplay gives both observer places to the player
  // instead.
  if (recorder_) {
    recorder_->Attach(*engine_, treeBase_);
    engine_->SetFrameObserver(recorder_.get());
    automation_->SetObserver(recorder_.get());
  }

  // The recording's header took its copy of the store before this write. A replay restores that
  // copy and then passes through here again, because the header also carries skipTutorial.
  if (options_.skipTutorial) Backend::SetInt("Tutorial", -1);

  std::string shots = options_.dataDir + "/screenshots";
  TakeScreenshot::SetCapture([this, shots](const std::string& name) {
    std::error_code e;
    // Tested when a picture is taken, not when the callback is set: during a replay no folder is
    // made and Shot writes no file, but once the replay has stopped pictures are written again.
    if (!playing_) std::filesystem::create_directories(shots, e);
    std::string err = Shot(shots + "/" + name);
    if (!err.empty()) Log::Warn(err);
  });
  // A replay writes nothing of the game's own into any folder.
  ExportSprites::SetFolders(options_.contentDir + "/art", replay_ ? std::string() : options_.dataDir);

  RegisterScenes();
  engine_->scenes().LoadScene("startup");
  if (!options_.location.empty()) StartInLocation(*engine_, options_.location);
  return true;
}

// Makes the bare services, notes their state in the recording's header, and only then wraps the
// store and web client in the recorder. The header must describe the state before the session's
// first change, so the wrapping cannot move up.
void App::BuildServices(std::uint64_t seed) {
  if (options_.memoryStore) {
    platform_.prefs = std::make_unique<MemoryPrefs>();
  } else {
    platform_.prefs = std::make_unique<FilePrefs>(options_.dataDir);
  }
  DesktopDevice::Settings ds;
  ds.allowOpenURL = options_.allowOpenUrl;
  auto device = std::make_unique<DesktopDevice>(options_.dataDir, options_.appVersion, options_.clock, ds);
  // Ownership passes to platform_ two lines on. This plain pointer remains valid for the embedded
  // server's clock, the header below and RunWindow.
  DesktopDevice* dev = device.get();
  device_ = dev;
  platform_.device = std::move(device);
  // The clock goes with the frames, so that a replay gives the game the
  // same times: headless frames go as fast as the commands ask, and the
  // window's clock is kept up with the system's between frames.
  dev->FollowFrames();

  if (options_.serverUrl.empty()) {
    // The embedded save server keeps time with the device clock, so a run
    // with --clock is reproducible end to end and a headless run's game
    // time advances with its frames.
    auto clock = [dev] { return static_cast<std::int64_t>(std::floor(dev->UnixNow())); };
    // The configuration file is only chosen here, for the embedded server; with --server this
    // branch is not reached.
    const std::string config =
        options_.configFile.empty() ? options_.contentDir + "/config/config.txt" : options_.configFile;
    platform_.web = std::make_unique<InProcessWeb>(options_.dataDir + "/server.db", config, clock);
    Backend::SetServerUrl(InProcessWeb::kBaseUrl);
  } else {
    platform_.web = std::make_unique<CurlWeb>();
    Backend::SetServerUrl(options_.serverUrl);
  }
  // Taken before the wrapping below, so store() and web() give the inner objects. Moving the
  // unique_ptr into a wrapper leaves the object at the same address.
  store_ = platform_.prefs.get();
  web_ = platform_.web.get();
  if (!options_.record) return;

  replay::Header h;
  h.gameVersion = options_.appVersion;
  h.contentDigest = ContentDigest(options_.contentDir);
  h.contentDir = options_.contentDir;
  h.recordedAt = DesktopDevice::SystemNow().ToString();
  // Kept apart from the seed itself because RegisterScenes passes options_.seed on to the game
  // set-up, empty or not. OpenReplay restores it only when it was given, so the replay's set-up
  // sees the same option as the session's.
  h.seedGiven = options_.seed.has_value();
  h.seed = seed;
  h.clockStart = dev->clockStart()->ToBinary();
  h.unixStart = dev->unixStart();
  h.skipTutorial = options_.skipTutorial;
  h.location = options_.location;
  // The address actually used is recorded, so for the embedded server this is its base address and
  // not the empty option.
  h.serverUrl = options_.serverUrl.empty() ? InProcessWeb::kBaseUrl : options_.serverUrl;
  h.deviceId = dev->UniqueId();
  h.deviceName = dev->Name();
  h.deviceModel = dev->Model();
  h.storeLostEntries = platform_.prefs->LostEntries();
  h.store = platform_.prefs->All();
  SessionRecorder::Settings rs;
  rs.folder = options_.dataDir + "/replays";
  rs.limit = options_.replayLimit;
  rs.keep = options_.replaysKept;
  recorder_ = SessionRecorder::Start(rs, std::move(h));
  // Without a recorder the session still runs, on the unwrapped services. WriteReport then answers
  // that the session is not recorded.
  if (!recorder_) return;
  platform_.prefs = recorder_->Track(std::move(platform_.prefs));
  platform_.web = recorder_->Record(std::move(platform_.web));
}

// Returns false so that OpenReplay can refuse in one statement. The flag tells a refused replay
// from the other ways Init can fail.
bool App::Refuse(const std::string& why) {
  std::cerr << "mergecase: cannot replay " << options_.replay << ": " << why << "\n";
  refused_ = true;
  return false;
}

// All checks come before the first change to options_ or replay_, so a refused file leaves both as
// they were.
bool App::OpenReplay() {
  std::error_code ec;
  const auto size = std::filesystem::file_size(options_.replay, ec);
  if (ec) return Refuse(ec.message());
  // Checked before the file is read, because the next lines take the whole of it into memory.
  if (size > replay::kMaxFileBytes) return Refuse("the file is larger than any replay (" + std::to_string(size) + " bytes)");
  std::ifstream in(options_.replay, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The iterators read the stream's buffer directly, so reaching the end is no error here. A file
  // that could not be opened has its fail state set without end-of-file, and that is what this
  // catches.
  if (!in.eof() && in.fail()) return Refuse("the file cannot be read");
  auto r = std::make_unique<replay::Replay>();
  std::string why;
  const replay::ReadStatus status = replay::Read(bytes, *r, why);
  if (status == replay::ReadStatus::Damaged) return Refuse(why);
  // A cut file still holds whole frames and may be played with --partial, whereas a damaged one is
  // refused above whatever the options.
  if (status == replay::ReadStatus::Cut) {
    if (!options_.partial) return Refuse(why + "; --partial plays it up to its last whole frame");
    std::cout << "replay: " << why << "; playing the " << r->frameCount() << " frames it holds\n";
  }
  const replay::Header& h = r->header;
  if (h.gameVersion != options_.appVersion)
    return Refuse("it was recorded by game version " + h.gameVersion + "; this is version " + options_.appVersion);
  // Compared as well as the game version, since the recorded input only leads to the same frames
  // over the same content.
  const std::uint64_t content = ContentDigest(options_.contentDir);
  if (content != h.contentDigest)
    return Refuse("it was recorded with other content (digest " + Hash64::Hex(h.contentDigest) + ", from " +
                  h.contentDir + "); " + options_.contentDir + " has digest " + Hash64::Hex(content) +
                  ": play it with the content it was recorded with (--content DIR)");
  if (options_.dataDirGiven &&
      std::filesystem::exists(std::filesystem::path(options_.dataDir) / FilePrefs::kFileName, ec))
    return Refuse(options_.dataDir + " already holds a store (" + FilePrefs::kFileName +
                  "); a replay starts from the store it recorded: give it an empty folder");
  // How the session ran comes from the recording.
  options_.seed = h.seedGiven ? std::optional<std::uint64_t>(h.seed) : std::nullopt;
  options_.skipTutorial = h.skipTutorial;
  options_.location = h.location;
  options_.clock = DateTime::FromBinary(h.clockStart);
  // From here on a non-null replay_ is what marks the run as a replay, in Init, Run and
  // windowSession.
  replay_ = std::move(r);
  return true;
}

// The replay's counterpart of BuildServices: store, device and web client all start from the
// recording's header. The engine must exist already, because the player is attached to it at the
// end.
void App::BuildReplayServices() {
  const replay::Header& h = replay_->header;
  std::unique_ptr<DevicePrefs> store;
  if (options_.dataDirGiven) {
    store = std::make_unique<FilePrefs>(options_.dataDir);
  } else {
    store = std::make_unique<MemoryPrefs>();
  }
  for (const auto& [key, v] : h.store) {
    if (v.isInt) {
      store->SetInt(key, v.i);
    } else {
      store->SetString(key, v.s);
    }
  }
  // The recorded entries are put in and flushed while the store is still bare. Wrapped earlier, it
  // would have passed them through TrackedPrefs as if the session had written them.
  store->Flush();
  store_ = store.get();
  auto tracked = std::make_unique<TrackedPrefs>(std::move(store));
  tracked->SetLostEntries(h.storeLostEntries);
  trackedPrefs_ = tracked.get();
  platform_.prefs = std::move(tracked);

  auto device = std::make_unique<HeadlessDevice>();
  device->id = h.deviceId;
  device->name = h.deviceName;
  device->model = h.deviceModel;
  device->version = options_.appVersion;
  // Safe to dereference because OpenReplay has set the clock from the header.
  device->clockStart = *options_.clock;
  replayDevice_ = device.get();
  platform_.device = std::move(device);

  player_ = std::make_unique<ReplayPlayer>(*replay_);
  auto web = std::make_unique<ReplayWeb>(player_.get());
  replayWeb_ = web.get();
  web_ = web.get();
  platform_.web = std::move(web);
  Backend::SetServerUrl(h.serverUrl);
  player_->Attach(*engine_, *trackedPrefs_, *replayWeb_, *replayDevice_, treeBase_);
}

// A replay answers for the recorded session, not for how it is being shown. A window session
// replayed headless still says true, so its scenes get the same components and the scene trees can
// match.
bool App::windowSession() const { return replay_ ? replay_->header.window : window_ != nullptr; }

std::string App::CheckCatalogue() {
  BoardCoreOptions o;
  o.contentDir = options_.contentDir;
  o.createField = false;
  BoardCore core = BuildBoardCore(o);
  // Destroyed at once, so the trial board is gone before the scenes load. The verdict is read
  // afterwards from the core itself, and a failure with no text gets a stand-by message, because
  // Init takes an empty answer as success.
  if (core.root) GameObject::DestroyImmediate(core.root);
  return core.ok() ? std::string() : core.error.empty() ? "the board could not be built" : core.error;
}

void App::RegisterScenes() {
  GameSetup setup;
  setup.contentDir = options_.contentDir;
  setup.seed = options_.seed;
  // Does not stop the run on the spot: the quit request ends the command or window loop at its
  // next test, and failed_ then makes the exit status 1.
  setup.onBroken = [this](const std::string& error) {
    std::cerr << "mergecase: " << error << "\n";
    failed_ = true;
    platform_.device->Quit();
  };
  // Headless, F5 saves a screenshot the way the window does (a replay
  // builds the scenes the way its session did).
  setup.screenshotComponent = [this] { return !windowSession(); };
  SetUpGame(*engine_, setup);
}

// Makes a renderer for each call, so it works without a window. While a replay plays the picture
// is still drawn but the file is not written. An empty answer means success.
std::string App::Shot(const std::string& file) {
  OffscreenRenderer::Settings st;
  st.renderer.contentDir = options_.contentDir;
  OffscreenRenderer r(st);
  if (!r.ok()) return "no off-screen renderer";
  if (playing_) return r.Render() ? "" : "could not render " + file;
  return r.RenderToPNG(file) ? "" : "could not render " + file;
}

// The trimmed copy serves only the comparison; the automation gets the line as it came. A "report"
// line is answered here and so never reaches the automation or its observer.
std::optional<std::string> App::RunCommand(const std::string& line) {
  std::string word = line;
  while (!word.empty() && (word.back() == ' ' || word.back() == '\r' || word.back() == '\n')) word.pop_back();
  while (!word.empty() && word.front() == ' ') word.erase(word.begin());
  if (word == "report") {
    Report files;
    std::string error;
    if (!WriteReport(files, error)) return "error: " + error;
    return "ok " + files.replay + (files.picture.empty() ? "" : " " + files.picture);
  }
  return automation_->Run(line);
}

// The replay is written first and decides the result. A picture that cannot be drawn only leaves
// its name empty. On false the names in files may be partly filled and should not be used.
bool App::WriteReport(Report& files, std::string& error) {
  if (!recorder_) {
    error = "this session is not recorded";
    return false;
  }
  files.folder = options_.dataDir + "/reports";
  std::error_code ec;
  std::filesystem::create_directories(files.folder, ec);
  if (ec) {
    error = "cannot make " + files.folder + ": " + ec.message();
    return false;
  }
  const std::string stamp = LocalFileStamp();
  std::string stem = files.folder + "/report-" + stamp;
  // Keeps reports with the same stamp apart: the first is report-STAMP, the next report-STAMP-2,
  // then -3. Only the replay's name is tested, and the picture shares its stem.
  for (int n = 2; std::filesystem::exists(stem + SessionRecorder::kExtension, ec); ++n)
    stem = files.folder + "/report-" + stamp + "-" + std::to_string(n);
  files.replay = stem + SessionRecorder::kExtension;
  if (!recorder_->WriteCopy(files.replay, error)) return false;
  const std::string picture = stem + ".png";
  const bool drawn = window_ ? window_->SaveScreenshot(picture) : Shot(picture).empty();
  files.picture = drawn ? picture : "";
  Log::Info("Report: the session's replay (" + std::to_string(recorder_->frames()) + " frames) in " + files.replay +
            (drawn ? ", the screen in " + picture : ", no picture (no renderer)"));
  return true;
}

// Called only from the window's loop, so window_ is not null here.
void App::ReportFromWindow() {
  Report files;
  std::string error;
  if (!WriteReport(files, error)) {
    Log::Warn("Report: " + error);
    window_->ShowNotice("No bug report: " + error, 8);
    return;
  }
  auto name = [](const std::string& path) { return std::filesystem::path(path).filename().string(); };
  window_->ShowNotice("Bug report saved in " + files.folder + ":\n" + name(files.replay) +
                          (files.picture.empty() ? "" : "\n" + name(files.picture)),
                      8);
}

// Frames advance only as commands ask for them. Also serves as the fallback when no window opens,
// and for the commands that follow a stopped replay, where there is no recorder.
int App::RunHeadless(std::istream& in, std::ostream& out) {
  if (recorder_) recorder_->SetWindow(false);
  engine_->SetDrawPhase([this] { platform_.prefs->Flush(); });
  std::string line;
  // Both quit tests come before getline; otherwise a finished run would wait on standard input for
  // one more line.
  while (!automation_->quit() && !platform_.device->quitRequested() && std::getline(in, line)) {
    if (auto answer = RunCommand(line)) out << *answer << "\n" << std::flush;
  }
  // Catches what was stored by commands after the last drawn frame.
  platform_.prefs->Flush();
  return failed_ ? 1 : 0;
}

namespace {
// A desktop session to open a window on (an explicit SDL driver counts too).
bool HasDisplay() {
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
    if (const char* e = std::getenv(v); e && *e) return true;
  return false;
}
}  // namespace

int App::RunWindow() {
  if (!HasDisplay()) {
    Log::Warn("No display: running headless, reading commands from standard input");
    return RunHeadless(std::cin, std::cout);
  }
  DesktopWindow::Settings ws;
  ws.renderer.contentDir = options_.contentDir;
  ws.screenshotDir = options_.dataDir + "/screenshots";
  window_ = std::make_unique<DesktopWindow>(ws);
  if (!window_->Open("mergecase")) {
    Log::Warn("No display: running headless, reading commands from standard input");
    // The empty pointer matters: windowSession, WriteReport and others take a non-null window_ to
    // mean that a window is open.
    window_.reset();
    return RunHeadless(std::cin, std::cout);
  }
  // Set only once the window is open. The two fallbacks above go through RunHeadless, which
  // records the session as headless.
  if (recorder_) recorder_->SetWindow(true);
  engine_->SetDrawPhase([this] {
    platform_.prefs->Flush();
    window_->Present();
  });
  auto last = std::chrono::steady_clock::now();
  while (!platform_.device->quitRequested()) {
    if (!window_->PumpEvents()) break;
    if (window_->TakeReportKey()) ReportFromWindow();
    auto now = std::chrono::steady_clock::now();
    double dt = std::chrono::duration<double>(now - last).count();
    // Moves on by the full time even when the step below gets less. After a 3 s stall the game
    // plays 0.1 s and the other 2.9 s are dropped, not made up in later frames.
    last = now;
    // The device clock follows the frames; a stall, a suspended machine or
    // a changed system clock moves it back to the system's between frames.
    if (device_ && device_->KeepUpWithSystemClock(0.5) && recorder_)
      recorder_->ClockMoved(device_->localOffset(), device_->unixOffset());
    // A long stall (a breakpoint, a suspended laptop) is not played as one huge frame.
    engine_->Step(std::min(dt, 0.1));
  }
  platform_.prefs->Flush();
  return failed_ ? 1 : 0;
}

// An unreadable script gives status 2, apart from the 1 of a failed run.
int App::RunScript() {
  if (options_.script.empty()) return RunHeadless(std::cin, std::cout);
  std::ifstream f(options_.script);
  if (!f) {
    std::cerr << "cannot read the script " << options_.script << "\n";
    return 2;
  }
  return RunHeadless(f, std::cout);
}

// The replay is tested first because its options also set headless, which would otherwise send it
// to RunScript.
int App::Run() {
  if (replay_) return RunReplay();
  if (options_.headless) return RunScript();
  return RunWindow();
}

// ------------------------------------------------------------------ replays

int App::RunReplay() {
  using Clock = std::chrono::steady_clock;
  ReplayPlayer::Settings ps;
  ps.until = options_.until;
  if (options_.replayWindow) {
    DesktopWindow::Settings ws;
    ws.renderer.contentDir = options_.contentDir;
    ws.screenshotDir = options_.dataDir + "/screenshots";
    // The replay keeps its own time: no waiting for the screen, no pause.
    ws.vsync = false;
    ws.pauseEngine = false;
    window_ = std::make_unique<DesktopWindow>(ws);
    if (!HasDisplay() || !window_->Open("mergecase replay")) {
      Log::Warn("No display: the replay plays headless");
      // Dropping the window leads to the branch without pacing, so the replay runs as fast as it
      // can.
      window_.reset();
    }
  }
  if (window_) {
    // Frames at the times they took, eight times as fast while Space is
    // held; drawn at most 60 times a second.
    auto due = std::make_shared<Clock::time_point>(Clock::now());
    // Held in shared pointers so that copies of the callbacks see the same times. This one and the
    // next start a second in the past, beyond the 16 ms and 100 ms limits below, so the first
    // frame is drawn and titled at once.
    auto drawn = std::make_shared<Clock::time_point>(Clock::now() - std::chrono::seconds(1));
    auto titled = std::make_shared<Clock::time_point>(Clock::now() - std::chrono::seconds(1));
    const std::string total = std::to_string(replay_->frameCount());
    ps.pace = [this, due, titled, total](double dt) {
      if (!window_->PumpEvents()) return false;
      const double speed = window_->spaceHeld() ? 8 : 1;
      // The frame in the title, for --until.
      if (Clock::now() - *titled > std::chrono::milliseconds(100)) {
        *titled = Clock::now();
        window_->SetTitle("mergecase replay: frame " + std::to_string(player_->framesPlayed()) + " of " + total +
                          (speed > 1 ? " (8x)" : " (hold Space: 8x)"));
      }
      *due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(dt / speed));
      // The due time grows by frame lengths instead of restarting from now, so one late wake
      // shortens the next wait. A 0.04 s frame adds 40 ms, or 5 ms with Space held. Being up to
      // 250 ms late is caught up, since sleeping until a past time returns at once.
      const auto now = Clock::now();
      // After a stall the replay goes on from now rather than racing to catch up.
      if (now - *due > std::chrono::milliseconds(250)) *due = now;
      std::this_thread::sleep_until(*due);
      return true;
    };
    engine_->SetDrawPhase([this, drawn] {
      const auto now = Clock::now();
      // Skips the drawing, not the frame. With frames 5 ms apart three are passed over and the
      // fourth is drawn.
      if (now - *drawn < std::chrono::milliseconds(16)) return;
      *drawn = now;
      window_->Present();
    });
  } else {
    engine_->SetDrawPhase([] {});
  }
  player_->SetSettings(std::move(ps));
  // The player observes only while it plays. Both places are cleared afterwards, so live frames
  // and commands do not go to a player that has finished.
  engine_->SetFrameObserver(player_.get());
  automation_->SetObserver(player_.get());
  playing_ = true;
  const ReplayPlayer::Outcome outcome = player_->Play(*automation_);
  playing_ = false;
  engine_->SetFrameObserver(nullptr);
  automation_->SetObserver(nullptr);
  // Past the recording nothing answers: every request fails as with no network.
  replayWeb_->Detach();
  // Neither draw phase used during play flushes the store; this one brings that back for whatever
  // runs after the replay.
  engine_->SetDrawPhase([this] {
    platform_.prefs->Flush();
    if (window_) window_->Present();
  });
  return AfterReplay(outcome);
}

// Turns the outcome into the exit status: 0 for a closed window, 1 where the runs part, the live
// session's own status after --until, and otherwise 0 or 1 by the final digests.
int App::AfterReplay(ReplayPlayer::Outcome outcome) {
  using Outcome = ReplayPlayer::Outcome;
  const std::uint64_t played = player_->framesPlayed();
  if (outcome == Outcome::Closed) {
    std::cout << "replay: the window was closed after frame " << played << "\n";
    return 0;
  }
  if (outcome == Outcome::Parted) {
    std::cout << "replay: the runs part at " << player_->parted() << "\n";
    std::cout << "replay: store digest " << Hash64::Hex(StoreDigest(*trackedPrefs_)) << " after frame " << played
              << "\n"
              << std::flush;
    KeepShowing("the runs part at " + player_->parted());
    return 1;
  }
  // Also true when the recording is shorter than asked: with --until 500 and 300 recorded frames
  // the game stays open after frame 300, and the line below says so.
  const bool stopped = outcome == Outcome::Until || options_.until.has_value();
  if (stopped) {
    // The game stays open where it stopped: to the automation commands, or
    // to the player in the window.
    if (outcome == Outcome::End)
      std::cout << "replay: the recording ends at frame " << played << ", before frame " << *options_.until << "\n";
    std::cout << "replay: stopped after frame " << played << "; store digest "
              << Hash64::Hex(StoreDigest(*trackedPrefs_)) << "\n"
              << std::flush;
    if (window_) return PlayLiveInWindow();
    return RunScript();
  }
  std::cout << "replay: played " << played << " frames\n";
  const std::optional<replay::End>& end = replay_->end;
  int code = 0;
  // Must come before the digests. In a session the components quit before the recorder finishes,
  // so the replay has to quit as well for what they store then to be counted.
  if (end && end->kind == replay::EndKind::Quit) Shutdown();
  std::cout << "replay: final store digest " << Hash64::Hex(StoreDigest(*trackedPrefs_)) << "\n";
  if (!end) {
    std::cout << "replay: the file was cut short; every frame it holds played as recorded\n";
  } else if (end->kind == replay::EndKind::Limit) {
    std::cout << "replay: the recording stopped at its size limit; every frame it holds played as recorded\n";
  } else {
    // Store and tree are compared separately, so both differences get reported; either one makes
    // the status 1.
    const std::uint64_t store = StoreDigest(*trackedPrefs_), tree = TreeDigest();
    if (store == end->storeDigest) {
      std::cout << "replay: the final store matches the recording\n";
    } else {
      std::cout << "replay: the final store differs from the recording's (recorded " << Hash64::Hex(end->storeDigest)
                << ")\n";
      code = 1;
    }
    if (tree == end->treeDigest) {
      std::cout << "replay: the final scene tree matches the recording\n";
    } else {
      std::cout << "replay: the final scene tree differs from the recording's\n";
      code = 1;
    }
  }
  // Flushed first because KeepShowing may hold the program until the window is closed.
  std::cout << std::flush;
  KeepShowing("played " + std::to_string(played) + " frames" + (code == 0 ? "" : "; not as recorded"));
  return code;
}

// The engine is not stepped here, so the game stands still while its last picture is presented
// again. Without a window it returns at once.
void App::KeepShowing(const std::string& what) {
  if (!window_) return;
  // The last frame stays on the screen until the window is closed.
  window_->SetTitle("mergecase replay: " + what);
  while (window_->PumpEvents()) {
    window_->Present();
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
}

// The window loop after a stopped replay. It has no report key and no clock correction, as a
// replay has neither a recorder nor a desktop device. Long frames are cut to 0.1 s as in
// RunWindow.
int App::PlayLiveInWindow() {
  auto last = std::chrono::steady_clock::now();
  while (!platform_.device->quitRequested() && window_->PumpEvents()) {
    auto now = std::chrono::steady_clock::now();
    const double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    engine_->Step(std::min(dt, 0.1));
  }
  platform_.prefs->Flush();
  return 0;
}

}  // namespace mc
