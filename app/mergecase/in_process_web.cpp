// In-process save server adapter.
#include "app/mergecase/in_process_web.h"


#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "server/save_service.h"
#include "server/sqlite_storage.h"

namespace mc {
namespace {

// "scheme://host/path?query" -> "/path?query".
std::string TargetOf(const std::string& url) {
  auto scheme = url.find("://");
  std::size_t start = scheme == std::string::npos ? 0 : url.find('/', scheme + 3);
  return start == std::string::npos ? "/" : url.substr(start);
}

}  // namespace

// The storage comes first because the service is built on a reference to it. A database that fails
// to open is logged and the service is built all the same.
InProcessWeb::InProcessWeb(const std::string& dbPath, const std::string& configPath,
                           std::function<std::int64_t()> unixClock) {
  auto sqlite = std::make_unique<server::SqliteStorage>(dbPath);
  if (!sqlite->ok()) Log::Error("Save server database could not be opened: " + dbPath);
  storage_ = std::move(sqlite);
  server::ServiceOptions opt;
  opt.configPath = configPath;
  opt.unixClock = std::move(unixClock);
  service_ = std::make_unique<server::SaveService>(*storage_, std::move(opt));
}

InProcessWeb::~InProcessWeb() = default;

// Only queues the request. The caller shares the object and finds the answer in it once a later
// Pump has set `done`.
std::shared_ptr<WebRequest> InProcessWeb::Get(const std::string& url) {
  auto r = std::make_shared<WebRequest>();
  r->url = url;
  r->method = "GET";
  pending_.push_back(r);
  return r;
}

std::shared_ptr<WebRequest> InProcessWeb::PostForm(
    const std::string& url, std::vector<std::pair<std::string, std::string>> fields) {
  auto r = std::make_shared<WebRequest>();
  r->url = url;
  r->method = "POST";
  r->form = std::move(fields);
  pending_.push_back(r);
  return r;
}

void InProcessWeb::Answer(WebRequest& r) {
  // When the fault hook returns true, the request ends as a network error and never reaches the
  // service.
  if (fault_ && fault_(r)) {
    r.networkError = true;
    r.error = "Cannot connect to destination host";
    r.done = true;
    return;
  }
  server::HttpRequest req;
  req.method = r.method;
  req.target = TargetOf(r.url);
  if (r.method == "POST") {
    req.contentType = "application/x-www-form-urlencoded";
    for (std::size_t i = 0; i < r.form.size(); ++i) {
      if (i) req.body += '&';
      // Encoding keeps a "&" or "=" inside a value from being read as a separator.
      req.body += text::PercentEncode(r.form[i].first) + "=" + text::PercentEncode(r.form[i].second);
    }
  }
  server::HttpResponse res = service_->Handle(req);
  r.status = res.status;
  r.text = std::move(res.body);
  r.done = true;
}

void InProcessWeb::Pump() {
  // Only what was asked before this frame is answered now.
  auto work = std::move(pending_);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly. Requests made
  // during the answers wait for the next Pump.
  pending_.clear();
  for (auto& r : work) Answer(*r);
}

}  // namespace mc
