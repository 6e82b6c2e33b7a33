// Requests through emscripten's fetch.
#include "engine/web/web_fetch.h"

#include <emscripten/fetch.h>

#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/text_util.h"

namespace mc {

struct WebFetch::Flight {
  WebFetch* owner = nullptr;
  std::shared_ptr<WebRequest> request;
  std::string body;  // kept until the browser has sent it
  emscripten_fetch_t* fetch = nullptr;
  // Its reply has been taken (or it is being cancelled): a second call of
  // the callbacks, which closing a fetch makes, finds nothing to do.
  bool finished = false;
};

namespace {

// The request's last path segment, without its query: "time.php".
std::string Endpoint(const std::string& url) {
  std::string path = url.substr(0, url.find_first_of("?#"));
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void Done(emscripten_fetch_t* f, bool success) {
  auto* flight = static_cast<WebFetch::Flight*>(f->userData);
  if (!flight || flight->finished) return;
  flight->finished = true;
  WebRequest& r = *flight->request;
  r.status = f->status;
  r.networkError = f->status == 0;
  if (r.networkError) {
    r.error = "no reply from " + r.url;
  } else if (!success && f->statusText[0]) {
    r.error = std::string(f->statusText, strnlen(f->statusText, sizeof f->statusText));
  }
  if (f->data && f->numBytes > 0) r.text.assign(f->data, static_cast<std::size_t>(f->numBytes));
  flight->fetch = nullptr;
  emscripten_fetch_close(f);
  // The owner hands the reply over at its next Pump.
  if (flight->owner) flight->owner->Arrived(flight);
}

void OnSuccess(emscripten_fetch_t* f) { Done(f, true); }
void OnError(emscripten_fetch_t* f) { Done(f, false); }

}  // namespace

WebFetch::WebFetch(Settings settings) : settings_(std::move(settings)) {}

WebFetch::~WebFetch() {
  for (Flight* f : flying_) {
    f->finished = true;  // closing calls its error callback at once: nothing more to hand over
    if (f->fetch) emscripten_fetch_close(f->fetch);
    delete f;
  }
}

std::shared_ptr<WebRequest> WebFetch::Get(const std::string& url) {
  auto r = std::make_shared<WebRequest>();
  r->url = url;
  r->method = "GET";
  return Start(std::move(r), {});
}

std::shared_ptr<WebRequest> WebFetch::PostForm(
    const std::string& url, std::vector<std::pair<std::string, std::string>> fields) {
  auto r = std::make_shared<WebRequest>();
  r->url = url;
  r->method = "POST";
  std::string body;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) body += '&';
    body += text::PercentEncode(fields[i].first) + "=" + text::PercentEncode(fields[i].second);
  }
  r->form = std::move(fields);
  return Start(std::move(r), std::move(body));
}

std::shared_ptr<WebRequest> WebFetch::Start(std::shared_ptr<WebRequest> request, std::string body) {
  auto* flight = new Flight{this, request, std::move(body), nullptr};
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strncpy(attr.requestMethod, request->method.c_str(), sizeof attr.requestMethod - 1);
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = settings_.timeoutMs;
  attr.userData = flight;
  attr.onsuccess = OnSuccess;
  attr.onerror = OnError;
  // A form is one of the kinds of body a page may send to another origin
  // without asking first; no cookies go with it.
  static const char* const kFormHeaders[] = {"Content-Type", "application/x-www-form-urlencoded", nullptr};
  if (request->method == "POST") {
    attr.requestHeaders = kFormHeaders;
    attr.requestData = flight->body.data();
    attr.requestDataSize = flight->body.size();
  }
  flying_.insert(flight);
  emscripten_fetch_t* fetch = emscripten_fetch(&attr, request->url.c_str());
  // A request the browser refuses at once (a malformed address) has already
  // been answered, and its flight is gone.
  if (flying_.count(flight)) flight->fetch = fetch;
  return request;
}

void WebFetch::Arrived(Flight* flight) {
  flying_.erase(flight);
  arrived_.push_back(std::move(flight->request));
  delete flight;
}

void WebFetch::Finish(WebRequest& r) {
  if (r.text.size() > settings_.maxReplyBytes) {
    r.text.clear();
    r.networkError = true;
    r.error = "reply larger than " + std::to_string(settings_.maxReplyBytes) + " bytes from " + r.url;
  }
  if (Endpoint(r.url) == "time.php" && settings_.offlineClock) {
    const bool usable = !r.networkError && r.status >= 200 && r.status < 300;
    if (!usable) {
      if (!offline_)
        Log::Warn("No save server answers (" + (r.error.empty() ? "status " + std::to_string(r.status) : r.error) +
                  "): playing offline on the device clock");
      offline_ = true;
      r.networkError = false;
      r.status = 200;
      r.error.clear();
      r.text = std::to_string(static_cast<long long>(std::floor(settings_.offlineClock()))) + "\n";
    } else if (offline_) {
      offline_ = false;
      Log::Info("The save server answers again");
    }
  }
  r.done = true;
}

void WebFetch::Pump() {
  auto work = std::move(arrived_);
  arrived_.clear();
  for (auto& r : work) Finish(*r);
}

}  // namespace mc
