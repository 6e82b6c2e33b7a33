// libcurl multi transfers, advanced by Pump() once a frame.
#include "engine/desktop/curl_web.h"

#include <curl/curl.h>

#include <algorithm>
#include <climits>
#include <mutex>

#include "engine/core/log.h"
#include "engine/core/text_util.h"

namespace mc {
namespace {

// Runs web transfers without blocking. Get and PostForm build a WebRequest, Start gives it a
// libcurl easy handle and adds that to the multi handle, and Pump lets libcurl move the transfers
// on and writes the outcome into the request. Caller and transfer share the request through a
// shared_ptr, and the caller watches `done`. A transfer that cannot start is reported through the
// same fields, so there is one place to look for a failure. Nothing moves between calls to Pump.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) Log::Error("Web: curl_global_init failed");
  });
}

// The scheme a redirect may go to: the request's own, so https never
// drops to http and nothing leaves the web.
const char* RedirectSchemes(const std::string& url) {
  return text::StartsWith(text::ToLower(url.substr(0, 8)), "https://") ? "https" : "http";
}

// State of one running request. libcurl keeps raw pointers to this object, its errbuf and its
// body, so it must stay at one address until the easy handle is cleaned up; that is why Impl holds
// it by unique_ptr.
struct Transfer {
  CURL* easy = nullptr;
  std::shared_ptr<WebRequest> request;
  std::string body;   // POST fields; libcurl reads them in place
  std::string reply;
  std::size_t maxReply = 0;
  bool tooLarge = false;
  char errbuf[CURL_ERROR_SIZE] = {};

  static size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t len = size * count;
    // Checked before appending, so `reply` never grows past maxReply, even when the server
    // announced no length.
    if (t->reply.size() + len > t->maxReply) {
      t->tooLarge = true;
      return 0;  // makes libcurl end the transfer with a write error
    }
    t->reply.append(data, len);
    return len;
  }
};

}  // namespace

struct CurlWeb::Impl {
  CURLM* multi = nullptr;
  std::vector<std::unique_ptr<Transfer>> transfers;

  // The easy handle has to leave the multi handle before it is freed. The Transfer itself stays in
  // the list; the caller takes it out.
  void Remove(Transfer& t) {
    curl_multi_remove_handle(multi, t.easy);
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
  }
};

CurlWeb::CurlWeb() : CurlWeb(Settings{}) {}

CurlWeb::CurlWeb(Settings settings) : settings_(std::move(settings)), impl_(std::make_unique<Impl>()) {
  GlobalInit();
  impl_->multi = curl_multi_init();
  if (!impl_->multi) Log::Error("Web: curl_multi_init failed; every request will fail");
}

// Callers may still hold these requests, so they are marked done and a wait on one can end. The
// multi handle goes last, after its easy handles.
CurlWeb::~CurlWeb() {
  for (auto& t : impl_->transfers) {
    impl_->Remove(*t);
    t->request->networkError = true;
    t->request->error = "aborted";
    t->request->done = true;
  }
  impl_->transfers.clear();
  if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

std::size_t CurlWeb::inFlight() const { return impl_->transfers.size(); }

std::string CurlWeb::EncodeForm(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string out;
  auto append = [&](const std::string& s) {
    if (s.size() > static_cast<std::size_t>(INT_MAX)) return;
    // The escaped text is libcurl's own allocation, so it is copied into `out` and given back with
    // curl_free.
    char* e = curl_easy_escape(nullptr, s.data(), static_cast<int>(s.size()));
    if (!e) return;
    out += e;
    curl_free(e);
  };
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += '&';
    append(fields[i].first);
    out += '=';
    append(fields[i].second);
  }
  return out;
}

std::shared_ptr<WebRequest> CurlWeb::Get(const std::string& url) {
  auto r = std::make_shared<WebRequest>();
  r->url = url;
  r->method = "GET";
  return Start(std::move(r), {});
}

std::shared_ptr<WebRequest> CurlWeb::PostForm(
    const std::string& url, std::vector<std::pair<std::string, std::string>> fields) {
  auto r = std::make_shared<WebRequest>();
  r->url = url;
  r->method = "POST";
  r->form = std::move(fields);
  std::string body = EncodeForm(r->form);
  return Start(std::move(r), std::move(body));
}

// Never returns null: the request is either queued or already done with an error.
std::shared_ptr<WebRequest> CurlWeb::Start(std::shared_ptr<WebRequest> request, std::string body) {
  auto t = std::make_unique<Transfer>();
  t->request = request;
  t->body = std::move(body);
  t->maxReply = settings_.maxReplyBytes;
  t->easy = impl_->multi ? curl_easy_init() : nullptr;
  if (!t->easy) {
    // Reported at once as a network error; the caller's wait ends on its next check.
    request->networkError = true;
    request->error = "cannot start a web transfer";
    request->done = true;
    return request;
  }
  CURL* e = t->easy;
  curl_easy_setopt(e, CURLOPT_URL, request->url.c_str());
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnData);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errbuf);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, settings_.connectTimeoutMs);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, settings_.timeoutMs);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // With maxRedirects 0 a 3xx answer comes back as an ordinary reply with its status, instead of
  // failing as one redirect too many.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, settings_.maxRedirects > 0 ? 1L : 0L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, settings_.maxRedirects);
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, RedirectSchemes(request->url));
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings_.maxReplyBytes));
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(e, CURLOPT_USERAGENT, settings_.userAgent.c_str());
  // Certificate and host-name checks stay at libcurl's defaults: on.
  if (request->method == "POST") {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    // The body was moved into the Transfer before this pointer was taken; changing it later would
    // leave libcurl with a stale pointer.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
  }
  // The transfer is not in the list yet, so neither Pump nor the destructor would free this
  // handle.
  if (CURLMcode mc = curl_multi_add_handle(impl_->multi, e); mc != CURLM_OK) {
    curl_easy_cleanup(e);
    request->networkError = true;
    request->error = std::string("cannot queue the transfer: ") + curl_multi_strerror(mc);
    request->done = true;
    return request;
  }
  impl_->transfers.push_back(std::move(t));
  return request;
}

// Two steps: perform does whatever network work is ready, then the message loop collects the
// transfers that have ended.
void CurlWeb::Pump() {
  if (!impl_->multi || impl_->transfers.empty()) return;
  int running = 0;
  curl_multi_perform(impl_->multi, &running);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
    if (!t) continue;
    // Copied out now, because the message is no longer valid once Remove takes the handle off the
    // multi handle.
    CURLcode code = msg->data.result;
    WebRequest& r = *t->request;
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = static_cast<int>(status);
    // CURLE_OK means that a reply arrived, not that the server agreed: a 404 lands here with its
    // page in r.text and 404 in r.status.
    if (code == CURLE_OK) {
      r.text = std::move(t->reply);
    } else {
      // A cut-off or oversized body is no usable reply either.
      r.networkError = true;
      if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        r.error = "reply larger than " + std::to_string(settings_.maxReplyBytes) + " bytes";
      else
        r.error = t->errbuf[0] ? t->errbuf : curl_easy_strerror(code);
    }
    // Set after the other fields, so whoever sees `done` finds the result complete.
    r.done = true;
    impl_->Remove(*t);
    // Frees the Transfer and its share of the request; `r` must not be used after this.
    std::erase_if(impl_->transfers, [t](const auto& p) { return p.get() == t; });
  }
}

}  // namespace mc
