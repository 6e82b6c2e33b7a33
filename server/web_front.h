// web_front.h - what the save server answers to browsers beyond the save
// exchange: the cross-origin headers for pages of other origins, and the
// game's built page itself.
//
//   Cross-origin requests: a request whose Origin is one of the configured
//   origins (exactly "scheme://host[:port]") gets
//   Access-Control-Allow-Origin with that origin on its reply, and its
//   preflight (an OPTIONS request) is answered with an empty 200 naming the
//   methods and the one header the game sends. Any other origin gets no such
//   header, so the browser keeps the reply from that page; its preflight is
//   refused with 403.
//
//   The page (--web DIR): a GET for any path that is not one of the save
//   exchange's (matched on the last path segment, as the service does)
//   serves the file of that path below DIR; "/" serves index.html, or
//   mergecase.html when there is no index.html. The path is percent-decoded
//   and refused with 404 when a segment is empty, is "." or "..", starts with
//   a dot, or holds a NUL or a backslash, and when the file found is not a
//   regular file inside DIR (a link leading out of DIR included). A file
//   with a gzip copy beside it (NAME.gz) is sent compressed to a browser
//   that accepts gzip.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/http_message.h"
#include "server/save_service.h"

namespace mc::server {

struct WebFrontOptions {
  std::vector<std::string> allowedOrigins;
  std::string webDir;  // empty: no page is served
  std::size_t maxFileBytes = 64 << 20;
};

class WebFront {
 public:
  WebFront(SaveService& service, WebFrontOptions options);

  // Safe to call from many threads at once.
  HttpResponse Handle(const HttpRequest& request);
  // The same answer through `reply`, exactly once, from any thread: at once
  // for the page and the preflights, when the service answers for the save
  // exchange (an upload after its group commit).
  void HandleAsync(HttpRequest request, SaveService::Reply reply);

  // "http://host", "https://host:8443", "http://[::1]:8080": a scheme, a
  // host of letters, digits, dots, dashes (or a bracketed IPv6 address) and
  // an optional port, nothing more (no path, no trailing slash).
  static bool ValidOrigin(std::string_view origin);
  // The file below `root` that `path` names, or none (see above).
  static std::optional<std::string> FileFor(const std::string& root, std::string_view path);

 private:
  bool Allowed(const std::string& origin) const;
  // The reply without the save exchange's answer, or none when the service
  // must answer; `save` tells whether the path is the save exchange's.
  std::optional<HttpResponse> Front(const HttpRequest& request, bool& save) const;
  void AddCorsHeaders(const std::string& origin, HttpResponse& response) const;
  HttpResponse ServeFile(const HttpRequest& request, std::string_view path) const;

  SaveService& service_;
  WebFrontOptions options_;
  std::string root_;  // webDir, made canonical
};

}  // namespace mc::server
