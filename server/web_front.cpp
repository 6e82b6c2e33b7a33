// web_front.cpp - cross-origin headers and the built page.
#include "server/web_front.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "server/form_codec.h"

namespace mc::server {
namespace {

namespace fs = std::filesystem;

// Sorts each request by the last segment of its path, query cut off, so "/game/addScore.php"
// belongs to the save exchange as "/addScore.php" does. Front answers preflights and page files
// itself and returns none for what the service must answer; Handle and HandleAsync both ask it
// first and add the cross-origin headers to save replies only. Page files pass through FileFor,
// which turns a path into a file below root_, and then ServeFile, which picks the gzip or plain
// bytes. options_ and root_ are set in the constructor and only read afterwards, so concurrent
// requests share them without a lock.
bool IsSaveExchange(std::string_view path) {
  const auto slash = path.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return last == "getScore.php" || last == "addScore.php" || last == "time.php";
}

// The match is case-sensitive: "logo.PNG" falls through to the generic type. ServeFile passes the
// uncompressed file's name, so a gzip copy keeps the type of its original.
std::string ContentTypeOf(const std::string& file) {
  const std::string ext = fs::path(file).extension().string();
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".js" || ext == ".mjs") return "text/javascript; charset=utf-8";
  if (ext == ".wasm") return "application/wasm";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".json") return "application/json";
  if (ext == ".png") return "image/png";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".ico") return "image/x-icon";
  if (ext == ".txt") return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

// Each item is stripped of spaces and lowered before it is compared: "br, GZIP ; q=0.5" yields
// "gzip;q=0.5", weight 0.5, so true. The first gzip item decides; "*" does not count as gzip.
bool AcceptsGzip(std::string_view acceptEncoding) {
  // "gzip" as one of the listed codings, unless it is given q=0.
  std::size_t start = 0;
  while (start <= acceptEncoding.size()) {
    std::size_t end = acceptEncoding.find(',', start);
    if (end == std::string_view::npos) end = acceptEncoding.size();
    std::string item(acceptEncoding.substr(start, end - start));
    item.erase(std::remove_if(item.begin(), item.end(), [](unsigned char c) { return std::isspace(c); }),
               item.end());
    std::transform(item.begin(), item.end(), item.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::string coding = item.substr(0, item.find(';'));
    if (coding == "gzip" || coding == "x-gzip") {
      const auto q = item.find(";q=");
      if (q == std::string::npos) return true;
      char* end = nullptr;
      const double weight = std::strtod(item.c_str() + q + 3, &end);
      // An unmoved `end` means no number followed "q=", which counts as a refusal just as zero
      // does.
      return end != item.c_str() + q + 3 && weight > 0;
    }
    start = end + 1;
  }
  return false;
}

bool ReadFile(const std::string& path, std::size_t limit, std::string& out) {
  std::error_code ec;
  // The size is checked before anything is read, so a file over the limit costs no memory. A
  // missing file sets `ec` and fails here too.
  const auto size = fs::file_size(path, ec);
  if (ec || size > limit) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return static_cast<bool>(in) || in.eof();
}

// Compares whole path components, not characters: "/srv/website/a" is not inside "/srv/web",
// though the text begins the same. Both paths must be canonical, or a link or ".." would defeat
// the comparison.
bool Inside(const fs::path& root, const fs::path& p) {
  auto r = root.begin(), q = p.begin();
  for (; r != root.end(); ++r, ++q) {
    if (q == p.end() || *r != *q) return false;
  }
  return true;
}

}  // namespace

WebFront::WebFront(SaveService& service, WebFrontOptions options)
    : service_(service), options_(std::move(options)) {
  if (!options_.webDir.empty()) {
    std::error_code ec;
    const fs::path canonical = fs::canonical(options_.webDir, ec);
    // A folder that cannot be resolved leaves root_ empty, the same as no webDir: Front then
    // serves no files and hands those paths to the service.
    root_ = ec ? std::string() : canonical.string();
  }
}

bool WebFront::ValidOrigin(std::string_view origin) {
  std::string_view rest;
  if (origin.substr(0, 7) == "http://") {
    rest = origin.substr(7);
  } else if (origin.substr(0, 8) == "https://") {
    rest = origin.substr(8);
  } else {
    return false;
  }
  std::string_view host = rest, port;
  if (!rest.empty() && rest.front() == '[') {
    const auto close = rest.find(']');
    // A closing bracket at index 1 is "[]", an empty address. For "[::1]:8080" it is at 4, leaving
    // "::1" as the address and "8080" as the port.
    if (close == std::string_view::npos || close < 2) return false;
    const std::string_view inner = rest.substr(1, close - 1);
    if (!std::all_of(inner.begin(), inner.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'; }))
      return false;
    host = rest.substr(0, close + 1);
    const std::string_view after = rest.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return false;
      port = after.substr(1);
      if (port.empty()) return false;
    }
  } else {
    // Splitting at the first colon leaves any later one in the port, where the digit test refuses
    // it: "host:80:90" gives "80:90".
    const auto colon = rest.find(':');
    if (colon != std::string_view::npos) {
      host = rest.substr(0, colon);
      port = rest.substr(colon + 1);
      if (port.empty()) return false;
    }
    if (host.empty() || host.front() == '.' || host.front() == '-') return false;
    if (!std::all_of(host.begin(), host.end(), [](char c) {
          return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
        }))
      return false;
  }
  // An empty port passes, and here it can only mean that none was written, since a bare trailing
  // colon has been refused above.
  if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  return true;
}

std::optional<std::string> WebFront::FileFor(const std::string& root, std::string_view path) {
  if (root.empty() || path.empty() || path.front() != '/') return std::nullopt;
  // Decoding comes before the segment checks, so "%2e%2e" is judged as ".." and "%2f" as a
  // separator. A plus sign stays itself, as it may be part of a file name.
  auto decoded = PercentDecode(path, /*plusIsSpace=*/false);
  if (!decoded) return std::nullopt;
  std::string rel = decoded->substr(1);
  if (rel.empty()) {
    std::error_code ec;
    rel = fs::is_regular_file(fs::path(root) / "index.html", ec) ? "index.html" : "mergecase.html";
  }
  // Every segment must be a plain name: no "", ".", "..", hidden names, NULs or backslashes.
  std::size_t start = 0;
  // The bound includes the end of the string so that a trailing slash gives one last empty
  // segment: "docs/" is refused.
  while (start <= rel.size()) {
    std::size_t end = rel.find('/', start);
    if (end == std::string::npos) end = rel.size();
    const std::string_view seg = std::string_view(rel).substr(start, end - start);
    if (seg.empty() || seg.front() == '.' || seg.find('\0') != std::string_view::npos ||
        seg.find('\\') != std::string_view::npos)
      return std::nullopt;
    start = end + 1;
  }
  std::error_code ec;
  // The segment checks cannot see links, so the path is resolved first and Inside judges where the
  // file really lies.
  const fs::path full = fs::canonical(fs::path(root) / rel, ec);
  if (ec || !Inside(fs::path(root), full) || !fs::is_regular_file(full, ec)) return std::nullopt;
  return full.string();
}

bool WebFront::Allowed(const std::string& origin) const {
  return !origin.empty() &&
         std::find(options_.allowedOrigins.begin(), options_.allowedOrigins.end(), origin) !=
             options_.allowedOrigins.end();
}

HttpResponse WebFront::ServeFile(const HttpRequest& request, std::string_view path) const {
  if (request.method != "GET") {
    HttpResponse r = TextResponse(405, "method not allowed");
    r.headers.emplace_back("Allow", "GET");
    return r;
  }
  const auto file = FileFor(root_, path);
  if (!file) return TextResponse(404, "not found");
  HttpResponse r;
  r.contentType = ContentTypeOf(*file);
  const std::string gz = *file + ".gz";
  std::error_code ec;
  // A gzip copy that is too large or unreadable is no error: the plain file is read instead,
  // replacing whatever the body held.
  bool compressed = AcceptsGzip(request.acceptEncoding) && fs::is_regular_file(gz, ec) &&
                    ReadFile(gz, options_.maxFileBytes, r.body);
  if (compressed) {
    r.headers.emplace_back("Content-Encoding", "gzip");
  } else if (!ReadFile(*file, options_.maxFileBytes, r.body)) {
    return TextResponse(404, "not found");
  }
  // Set on the plain reply as well, or a shared cache could give one browser's encoding to another
  // that does not accept it.
  r.headers.emplace_back("Vary", "Accept-Encoding");
  r.headers.emplace_back("X-Content-Type-Options", "nosniff");
  return r;
}

std::optional<HttpResponse> WebFront::Front(const HttpRequest& request, bool& save) const {
  const std::string_view target = request.target;
  const std::string_view path = target.substr(0, target.find('?'));
  save = IsSaveExchange(path);
  // An OPTIONS request without an Origin is no preflight and goes on to the service.
  if (request.method == "OPTIONS" && save && !request.origin.empty()) {
    if (!Allowed(request.origin)) return TextResponse(403, "origin not allowed");
    HttpResponse r;
    r.status = 200;  // an empty 200: every browser takes it as the preflight's yes
    r.headers.emplace_back("Access-Control-Allow-Origin", request.origin);
    r.headers.emplace_back("Access-Control-Allow-Methods", "GET, POST");
    r.headers.emplace_back("Access-Control-Allow-Headers", "Content-Type");
    r.headers.emplace_back("Access-Control-Max-Age", "600");
    r.headers.emplace_back("Vary", "Origin");
    return r;
  }
  if (!save && !root_.empty()) return ServeFile(request, path);
  return std::nullopt;
}

void WebFront::AddCorsHeaders(const std::string& origin, HttpResponse& response) const {
  // Added even when the origin is not allowed; otherwise a cache could replay a reply lacking the
  // allow header to a page whose origin is allowed.
  response.headers.emplace_back("Vary", "Origin");
  if (Allowed(origin)) response.headers.emplace_back("Access-Control-Allow-Origin", origin);
}

HttpResponse WebFront::Handle(const HttpRequest& request) {
  bool save = false;
  if (auto r = Front(request, save)) return std::move(*r);
  HttpResponse r = service_.Handle(request);
  if (save) AddCorsHeaders(request.origin, r);
  return r;
}

void WebFront::HandleAsync(HttpRequest request, SaveService::Reply reply) {
  bool save = false;
  if (auto r = Front(request, save)) {
    reply(std::move(*r));
    return;
  }
  if (!save) {
    service_.HandleAsync(std::move(request), std::move(reply));
    return;
  }
  // The headers need the request's origin after the service has taken it.
  std::string origin = request.origin;
  // The callback holds `this` and may run after HandleAsync has returned, so the WebFront must
  // outlive every reply still pending.
  service_.HandleAsync(std::move(request), [this, origin = std::move(origin), reply = std::move(reply)](HttpResponse r) {
    AddCorsHeaders(origin, r);
    reply(std::move(r));
  });
}

}  // namespace mc::server
