// mergecase in the browser: builds the page's platform services, the game's
// scenes, and runs one engine frame per animation frame of the page.
//
// The page passes its settings as program arguments (see shell.html):
//   --server URL   the save server's base address (default: "vesperin/"
//                  next to the page, where `mergecase-server --web` serves it)
//   --seed N       the game's random seed (tests; default: the clock)
// The data folder /data is the page's IndexedDB mount (pre.js), loaded
// before main runs.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/mergecase/automation.h"
#include "app/mergecase/game_setup.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/text_util.h"
#include "engine/desktop/frame_video.h"
#include "engine/desktop/logged_services.h"
#include "engine/desktop/renderer.h"
#include "engine/device/platform.h"
#include "engine/ui/ui.h"
#include "engine/web/web_audio.h"
#include "engine/web/web_device.h"
#include "engine/web/web_fetch.h"
#include "engine/web/web_prefs.h"
#include "engine/web/web_vibration.h"
#include "engine/web/web_window.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "game/services/backend.h"
#include "game/world/location_camera.h"

namespace mc {
namespace {

constexpr const char* kDataDir = "/data";
constexpr const char* kAppVersion = "1.4";

// Script time of the page's frames, for the page's tests and its goals.
struct FrameStats {
  std::vector<double> ms;  // the last frames, oldest first
  double firstFrameAt = -1;  // performance.now() of the first frame shown
  void Add(double v) {
    ms.push_back(v);
    if (ms.size() > 2000) ms.erase(ms.begin(), ms.begin() + 1000);
  }
  std::string Json() const {
    std::vector<double> s = ms;
    std::sort(s.begin(), s.end());
    auto at = [&](double q) { return s.empty() ? 0.0 : s[std::min(s.size() - 1, static_cast<std::size_t>(q * s.size()))]; };
    double sum = 0;
    for (double v : s) sum += v;
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "{\"frames\":%zu,\"mean\":%.3f,\"p50\":%.3f,\"p95\":%.3f,\"max\":%.3f,\"firstFrameAt\":%.1f}",
                  s.size(), s.empty() ? 0.0 : sum / s.size(), at(0.5), at(0.95), s.empty() ? 0.0 : s.back(),
                  firstFrameAt);
    return buf;
  }
};

struct WebApp {
  Platform platform;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<WebWindow> window;
  std::unique_ptr<Automation> automation;
  WebPrefs* prefs = nullptr;
  WebFetch* web = nullptr;
  FrameStats stats;
  double last = 0;
  bool broken = false;
};

WebApp* g_app = nullptr;

// The save server named by the page, resolved against the page's address.
EM_JS(char*, mc_page_server_url, (const char* given), {
  let base = UTF8ToString(given);
  if (!base) {
    const meta = document.querySelector('meta[name="mergecase-server"]');
    base = (meta && meta.content) || 'vesperin/';
  }
  let url;
  try { url = new URL(base, location.href); } catch (e) { return 0; }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') return 0;
  let text = url.href;
  if (!text.endsWith('/')) text += '/';
  const n = lengthBytesUTF8(text) + 1;
  const p = _malloc(n);
  stringToUTF8(text, p, n);
  return p;
});

EM_JS(void, mc_page_first_frame, (double at), {
  Module.mcFirstFrame = at;
  if (Module.onFirstFrame) Module.onFirstFrame(at);
});

EM_JS(void, mc_page_broken, (const char* message), {
  if (Module.onBroken) Module.onBroken(UTF8ToString(message));
});

void Frame(void*) {
  WebApp& a = *g_app;
  const double start = emscripten_get_now();
  a.window->PumpEvents();
  const double dt = a.last > 0 ? (start - a.last) / 1000.0 : 1.0 / 60.0;
  a.last = start;
  // A long stall (a hidden tab, a breakpoint) is not replayed as one huge frame.
  a.engine->Step(std::clamp(dt, 0.0, 0.1));
  const double end = emscripten_get_now();
  a.stats.Add(end - start);
  if (a.stats.firstFrameAt < 0) {
    a.stats.firstFrameAt = end;
    mc_page_first_frame(end);
  }
  if (a.platform.device->quitRequested()) emscripten_cancel_main_loop();
}

// Leaving the page (a closed tab, a switch to another app): write what is pending.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  if (g_app && g_app->prefs && e->hidden) {
    g_app->prefs->Flush();
    WebPrefs::Persist();
  }
  return EM_FALSE;
}

const char* OnUnload(int, const void*, void*) {
  if (g_app && g_app->prefs) g_app->prefs->Flush();
  return nullptr;
}

bool Init(WebApp& a, const std::string& serverArg, std::optional<std::uint64_t> seed) {
  a.engine = std::make_unique<Engine>();
  EventSystem::Install();
  Random::Seed(seed ? *seed : static_cast<std::uint64_t>(emscripten_date_now() * 1000.0));

  auto prefs = std::make_unique<WebPrefs>(kDataDir);
  a.prefs = prefs.get();
  a.platform.prefs = std::move(prefs);
  a.platform.device = std::make_unique<WebDevice>(kDataDir, kAppVersion);
  WebPrefs::Persist();  // the device id, when it was made just now
  WebFetch::Settings ws;
  ws.offlineClock = [] { return WebDevice::UnixNow(); };
  auto web = std::make_unique<WebFetch>(ws);
  a.web = web.get();
  a.platform.web = std::move(web);
  a.platform.audio = std::make_unique<WebAudio>(MC_CONTENT_DIR);
  a.platform.vibration = std::make_unique<WebVibration>();
  a.platform.notifications = std::make_unique<LogNotifications>();
  a.platform.video = std::make_unique<FrameVideo>(MC_CONTENT_DIR, 6.0);
  a.platform.FillHeadless();
  Platform::Set(&a.platform);

  char* url = mc_page_server_url(serverArg.c_str());
  if (!url) {
    Log::Error("The save server's address must be an http:// or https:// address: " + serverArg);
    return false;
  }
  Backend::SetServerUrl(url);
  Log::Info(std::string("Save server ") + url);
  std::free(url);

  Renderer::RegisterArtSizes(MC_CONTENT_DIR);
  a.engine->AddFramePump([&a] { a.platform.web->Pump(); });
  // The page's tests read the game through the automation's queries.
  a.automation = std::make_unique<Automation>(*a.engine, [](const std::string&) {
    return std::string("no screenshots in the page");
  });

  GameSetup setup;
  setup.contentDir = MC_CONTENT_DIR;
  setup.seed = seed;
  setup.onBroken = [&a](const std::string& error) {
    a.broken = true;
    mc_page_broken(error.c_str());
    a.platform.device->Quit();
  };
  SetUpGame(*a.engine, setup);

  WebWindow::Settings wset;
  wset.renderer.contentDir = MC_CONTENT_DIR;
  a.window = std::make_unique<WebWindow>(wset);
  if (!a.window->Open("mergecase")) return false;
  a.engine->SetDrawPhase([&a] {
    a.prefs->Flush();
    a.window->Present();
  });
  a.engine->scenes().LoadScene("startup");
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
  emscripten_set_beforeunload_callback(nullptr, OnUnload);
  return true;
}

}  // namespace
}  // namespace mc

// The page's read-only view of the running game, for its tests:
//   tree [PATH] | get KEY | keys     as the automation commands answer them
//   point PATH                       where a press on the object lands, in canvas units
//                                    (y up), and whether it is shown
//   camera                           the location camera's size and target, when a location is up
//   stats                            script time of the recent frames (ms) and the first frame's time
//   stats reset                      forgets the frames so far
//   info                             renderer, offline, audio, store synchronisations
// Anything that would change the game is refused.
extern "C" EMSCRIPTEN_KEEPALIVE const char* mc_web_query(const char* line) {
  static std::string answer;
  using namespace mc;
  if (!g_app || !g_app->automation) return "error: not running";
  const std::string cmd = line ? line : "";
  const std::string word = cmd.substr(0, cmd.find(' '));
  if (word == "tree" || word == "get" || word == "keys") {
    answer = g_app->automation->Run(cmd).value_or("");
  } else if (word == "point") {
    std::string error;
    GameObject* o = Automation::Find(cmd.size() > 6 ? cmd.substr(6) : "", error);
    if (!o) {
      answer = "error: " + error;
    } else {
      Vec3 at = o->position();
      if (auto* rt = o->GetComponent<RectTransform>()) at = rt->WorldBox().center();
      char buf[128];
      std::snprintf(buf, sizeof buf, "{\"x\":%.1f,\"y\":%.1f,\"shown\":%s}", at.x, at.y,
                    o->activeInHierarchy() ? "true" : "false");
      answer = buf;
    }
  } else if (cmd == "camera") {
    if (auto* cam = LocationCameraBehaviour::Current()) {
      char buf[128];
      std::snprintf(buf, sizeof buf, "{\"size\":%.4f,\"x\":%.3f,\"y\":%.3f}", cam->orthographicSize(),
                    cam->target.x, cam->target.y);
      answer = buf;
    } else {
      answer = "error: no location";
    }
  } else if (cmd == "stats") {
    answer = g_app->stats.Json();
  } else if (cmd == "stats reset") {
    g_app->stats.ms.clear();
    answer = "ok";
  } else if (cmd == "info") {
    answer = std::string("{\"renderer\":\"") + g_app->window->rendererName() + "\",\"offline\":" +
             (g_app->web->offline() ? "true" : "false") + ",\"audioUnlocked\":" +
             (WebAudio::unlocked() ? "true" : "false") + ",\"persisted\":" +
             std::to_string(WebPrefs::persisted()) + ",\"paused\":" + (g_app->window->paused() ? "true" : "false") +
             ",\"broken\":" + (g_app->broken ? "true" : "false") + "}";
  } else {
    answer = "error: the page answers only tree, get, keys, point, camera, stats and info";
  }
  return answer.c_str();
}

int main(int argc, char** argv) {
  using namespace mc;
  std::string server;
  std::optional<std::uint64_t> seed;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--server") {
      server = v;
    } else if (a == "--seed") {
      if (auto n = text::ParseInt64(v); n && *n >= 0) seed = static_cast<std::uint64_t>(*n);
    }
  }
  g_app = new WebApp();
  if (!Init(*g_app, server, seed)) {
    mc_page_broken("the game could not start; see the console");
    return 1;
  }
  emscripten_set_main_loop_arg(Frame, nullptr, 0, 0);
  return 0;
}
