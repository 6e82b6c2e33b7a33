// Application set-up and the two ways of running it.
#include "app/mergecase/app.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/mergecase/game_activity.h"
#include "app/mergecase/game_setup.h"
#include "app/mergecase/idle_command.h"
#include "app/mergecase/in_process_web.h"
#include "app/mergecase/location_automation.h"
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
#include "engine/ui/ui.h"
#include "game/board/board_builder.h"
#include "game/board/game_field.h"
#include "game/board/screen/export_sprites.h"
#include "game/board/screen/take_screenshot.h"
#include "game/services/backend.h"

namespace mc {

std::string AppUsage() {
  return "usage: mergecase [--headless] [--script FILE] [--seed N] [--data-dir DIR]\n"
         "                 [--clock STAMP] [--server URL] [--skip-tutorial] [--allow-open-url]\n"
         "                 [--content DIR] [--config FILE] [--location NAME]\n";
}

namespace {
std::string DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/mergecase";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/mergecase";
  return "mergecase-data";
}
}  // namespace

std::optional<AppOptions> ParseAppOptions(int argc, char** argv, std::string& error) {
  AppOptions o;
  o.dataDir = DefaultDataDir();
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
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
      o.headless = true;
    } else if (a == "--seed") {
      if (!value(v)) return std::nullopt;
      auto n = text::ParseInt64(v);
      if (!n || *n < 0) {
        error = "--seed needs a whole number";
        return std::nullopt;
      }
      o.seed = static_cast<std::uint64_t>(*n);
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return std::nullopt;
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
      if (o.serverUrl.back() != '/') o.serverUrl += '/';
    } else if (a == "--skip-tutorial") {
      o.skipTutorial = true;
    } else if (a == "--allow-open-url") {
      o.allowOpenUrl = true;
    } else if (a == "--content") {
      if (!value(o.contentDir)) return std::nullopt;
      std::error_code ec;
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
    } else if (a == "--help" || a == "-h") {
      error = "";
      return std::nullopt;
    } else {
      error = "unknown option " + a;
      return std::nullopt;
    }
  }
  if (!o.configFile.empty() && !o.serverUrl.empty()) {
    error = "--config is what the embedded save server serves; a --server serves its own configuration";
    return std::nullopt;
  }
  return o;
}

App::App(AppOptions options) : options_(std::move(options)) {}

App::~App() {
  if (engine_) engine_->Quit();
  if (platform_.prefs) platform_.prefs->Flush();
  window_.reset();
  automation_.reset();
  engine_.reset();
  Platform::Set(nullptr);
}

bool App::Init() {
  std::error_code ec;
  std::filesystem::create_directories(options_.dataDir, ec);
  if (ec && !options_.memoryStore) {
    std::cerr << "cannot create the data folder " << options_.dataDir << ": " << ec.message() << "\n";
    return false;
  }
  engine_ = std::make_unique<Engine>();
  EventSystem::Install();
  Random::Seed(options_.seed ? *options_.seed
                             : static_cast<std::uint64_t>(
                                   std::chrono::steady_clock::now().time_since_epoch().count()));

  if (options_.memoryStore) {
    platform_.prefs = std::make_unique<MemoryPrefs>();
  } else {
    platform_.prefs = std::make_unique<FilePrefs>(options_.dataDir);
  }
  DesktopDevice::Settings ds;
  ds.allowOpenURL = options_.allowOpenUrl;
  auto device = std::make_unique<DesktopDevice>(options_.dataDir, options_.appVersion, options_.clock, ds);
  DesktopDevice* dev = device.get();
  device_ = dev;
  platform_.device = std::move(device);
  // Headless, frames go as fast as the commands ask: the clock goes with them.
  if (options_.headless) dev->FollowFrames();

  if (options_.serverUrl.empty()) {
    // The embedded save server keeps time with the device clock, so a run
    // with --clock is reproducible end to end and a headless run's game
    // time advances with its frames.
    auto clock = [dev] { return static_cast<std::int64_t>(std::floor(dev->UnixNow())); };
    const std::string config =
        options_.configFile.empty() ? options_.contentDir + "/config/config.txt" : options_.configFile;
    platform_.web = std::make_unique<InProcessWeb>(options_.dataDir + "/server.db", config, clock);
    Backend::SetServerUrl(InProcessWeb::kBaseUrl);
  } else {
    platform_.web = std::make_unique<CurlWeb>();
    Backend::SetServerUrl(options_.serverUrl);
  }
  if (!options_.headless) platform_.audio = std::make_unique<SdlAudio>(options_.contentDir);
  // The story's video: the content's frame-sequence clips; a clip the
  // content lacks shows its subtitles over a dark picture for 6 s.
  platform_.video = std::make_unique<FrameVideo>(options_.contentDir, 6.0);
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

  engine_->AddFramePump([this] { platform_.web->Pump(); });
  automation_ = std::make_unique<Automation>(*engine_, [this](const std::string& f) { return Shot(f); });
  RegisterLocationAutomation(*engine_);
  RegisterGameActivity();
  RegisterIdleCommand();

  if (options_.skipTutorial) Backend::SetInt("Tutorial", -1);

  std::string shots = options_.dataDir + "/screenshots";
  TakeScreenshot::SetCapture([this, shots](const std::string& name) {
    std::error_code e;
    std::filesystem::create_directories(shots, e);
    std::string err = Shot(shots + "/" + name);
    if (!err.empty()) Log::Warn(err);
  });
  ExportSprites::SetFolders(options_.contentDir + "/art", options_.dataDir);

  RegisterScenes();
  engine_->scenes().LoadScene("startup");
  if (!options_.location.empty()) StartInLocation(*engine_, options_.location);
  return true;
}

std::string App::CheckCatalogue() {
  BoardCoreOptions o;
  o.contentDir = options_.contentDir;
  o.createField = false;
  BoardCore core = BuildBoardCore(o);
  if (core.root) GameObject::DestroyImmediate(core.root);
  return core.ok() ? std::string() : core.error.empty() ? "the board could not be built" : core.error;
}

void App::RegisterScenes() {
  GameSetup setup;
  setup.contentDir = options_.contentDir;
  setup.seed = options_.seed;
  setup.onBroken = [this](const std::string& error) {
    std::cerr << "mergecase: " << error << "\n";
    failed_ = true;
    platform_.device->Quit();
  };
  // Headless, F5 saves a screenshot the way the window does.
  setup.screenshotComponent = [this] { return !window_; };
  SetUpGame(*engine_, setup);
}

std::string App::Shot(const std::string& file) {
  OffscreenRenderer::Settings st;
  st.renderer.contentDir = options_.contentDir;
  OffscreenRenderer r(st);
  if (!r.ok()) return "no off-screen renderer";
  return r.RenderToPNG(file) ? "" : "could not render " + file;
}

int App::RunHeadless(std::istream& in, std::ostream& out) {
  engine_->SetDrawPhase([this] { platform_.prefs->Flush(); });
  std::string line;
  while (!automation_->quit() && !platform_.device->quitRequested() && std::getline(in, line)) {
    if (auto answer = automation_->Run(line)) out << *answer << "\n" << std::flush;
  }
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
    device_->FollowFrames();
    return RunHeadless(std::cin, std::cout);
  }
  DesktopWindow::Settings ws;
  ws.renderer.contentDir = options_.contentDir;
  ws.screenshotDir = options_.dataDir + "/screenshots";
  window_ = std::make_unique<DesktopWindow>(ws);
  if (!window_->Open("mergecase")) {
    Log::Warn("No display: running headless, reading commands from standard input");
    device_->FollowFrames();
    window_.reset();
    return RunHeadless(std::cin, std::cout);
  }
  engine_->SetDrawPhase([this] {
    platform_.prefs->Flush();
    window_->Present();
  });
  auto last = std::chrono::steady_clock::now();
  while (!platform_.device->quitRequested()) {
    if (!window_->PumpEvents()) break;
    auto now = std::chrono::steady_clock::now();
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    // A long stall (a breakpoint, a suspended laptop) is not replayed as one huge frame.
    engine_->Step(std::min(dt, 0.1));
  }
  platform_.prefs->Flush();
  return failed_ ? 1 : 0;
}

int App::Run() {
  if (options_.headless) {
    if (options_.script.empty()) return RunHeadless(std::cin, std::cout);
    std::ifstream f(options_.script);
    if (!f) {
      std::cerr << "cannot read the script " << options_.script << "\n";
      return 2;
    }
    return RunHeadless(f, std::cout);
  }
  return RunWindow();
}

}  // namespace mc
