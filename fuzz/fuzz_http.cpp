// A request to the save server as a client sends it: the HTTP reader takes
// the bytes in any split, a complete request is served by the save service
// (over memory storage, with the sample configuration), and the form and
// query readers take the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/form_codec.h"
#include "server/http_request_parser.h"
#include "server/memory_storage.h"
#include "server/save_service.h"

namespace {

mc::server::SaveService& Service() {
  static mc::server::MemoryStorage storage;
  static mc::server::SaveService service(storage, [] {
    mc::server::ServiceOptions o;
    o.configPath = std::string(MC_CONTENT_DIR) + "/config/config.txt";
    o.unixClock = [] { return std::int64_t{1767225600}; };
    o.log = [](std::string_view) {};
    return o;
  }());
  return service;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  mc::server::HttpLimits limits;
  limits.maxRequestBytes = 64 << 10;
  limits.maxHeaderBytes = 8 << 10;
  const mc::server::ParsedRequest whole = mc::server::ParseHttpRequest(bytes, limits);
  // A beginning of a request that parses in full is never an error.
  if (whole.state == mc::server::ParsedRequest::State::Complete) {
    for (std::size_t cut : {std::size_t{1}, whole.consumed / 2, whole.consumed - 1}) {
      if (cut == 0 || cut >= whole.consumed) continue;
      if (mc::server::ParseHttpRequest(bytes.substr(0, cut), limits).state == mc::server::ParsedRequest::State::Error)
        std::abort();
    }
    if (whole.consumed > size) std::abort();
    mc::server::HttpResponse reply = Service().Handle(whole.request);
    if (reply.status < 100 || reply.status > 599) std::abort();
    (void)mc::server::ParseForm(whole.request.body);
  }
  (void)mc::server::ParseForm(bytes);
  const auto target = mc::server::SplitTarget(bytes);
  (void)mc::server::LastPathSegment(target.path);
  if (auto decoded = mc::server::PercentDecode(bytes)) {
    // Encoding what was decoded and decoding it again gives the same bytes.
    auto again = mc::server::PercentDecode(mc::server::PercentEncode(*decoded));
    if (!again || *again != *decoded) std::abort();
  }
  return 0;
}
