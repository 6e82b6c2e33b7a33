// Web requests through the browser (emscripten's fetch: an XMLHttpRequest
// per request, answered in the page's event loop; nothing blocks). Replies
// are handed to their requests in Pump, once a frame, as on the desktop.
//
// The page is often opened where no save server answers (offline, or a host
// that serves only the page). The game would then wait for the server time
// behind its loading overlay for ever, so a time request that gets no usable
// reply is answered from the device clock instead, and the game plays
// offline; the next time request that the server answers puts it back on
// the server's time. Every other request keeps its network error, which the
// game already handles (no cloud copy, the built-in configuration, an
// upload that waits for the next save).
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/device/platform.h"

namespace mc {

class WebFetch : public WebClient {
 public:
  struct Settings {
    unsigned long timeoutMs = 30'000;
    std::size_t maxReplyBytes = 8u << 20;  // a larger reply is an error
    // Unix seconds of the device clock, for the offline time; empty: none.
    std::function<double()> offlineClock;
  };

  explicit WebFetch(Settings settings);
  // Cancels what is still in flight.
  ~WebFetch() override;
  WebFetch(const WebFetch&) = delete;
  WebFetch& operator=(const WebFetch&) = delete;

  std::shared_ptr<WebRequest> Get(const std::string& url) override;
  std::shared_ptr<WebRequest> PostForm(
      const std::string& url, std::vector<std::pair<std::string, std::string>> fields) override;
  void Pump() override;

  std::size_t inFlight() const override { return flying_.size(); }
  // True while the server time comes from the device clock.
  bool offline() const { return offline_; }

  struct Flight;  // one request in the browser's hands
  // Called from the browser's reply callback: the reply is handed over at the next Pump.
  void Arrived(Flight* flight);

 private:
  std::shared_ptr<WebRequest> Start(std::shared_ptr<WebRequest> request, std::string body);
  void Finish(WebRequest& r);

  Settings settings_;
  std::set<Flight*> flying_;
  std::vector<std::shared_ptr<WebRequest>> arrived_;
  bool offline_ = false;
};

}  // namespace mc
