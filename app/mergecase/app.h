// The application: builds the platform services, registers the scenes and
// runs frames in a window or under automation.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/mergecase/automation.h"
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
  // Tests: keep the device store in memory instead of a file.
  bool memoryStore = false;
  std::string appVersion = "1.4";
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

  Engine& engine() { return *engine_; }
  Platform& platform() { return platform_; }
  Automation& automation() { return *automation_; }
  // Renders the current frame off screen; empty text on success.
  std::string Shot(const std::string& file);

 private:
  void RegisterScenes();
  // Reads the catalogue into a board that is dropped at once; the fault, or
  // an empty text.
  std::string CheckCatalogue();

  AppOptions options_;
  Platform platform_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Automation> automation_;
  std::unique_ptr<DesktopWindow> window_;
  DesktopDevice* device_ = nullptr;  // owned by platform_
  bool failed_ = false;  // the main board could not be built: the run fails
};

}  // namespace mc
