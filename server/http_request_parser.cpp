// http_request_parser.cpp - strict request parsing: anything that is not a
// well-formed, bounded HTTP/1.x request with a Content-Length or chunked body
// is refused with the status that says why.
#include "server/http_request_parser.h"

#include <algorithm>
#include <cstdint>

namespace mc::server {

namespace {

using State = ParsedRequest::State;

bool IsTokenChar(unsigned char c) {
  if (c >= 'a' && c <= 'z') return true;
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= '0' && c <= '9') return true;
  // The punctuation HTTP allows in a token. Space, colon and control bytes are absent, which is
  // what lets IsToken reject "Host : x" as a header name.
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool IsToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](char c) { return IsTokenChar(static_cast<unsigned char>(c)); });
}

// Folds ASCII letters by hand, so the result does not depend on the process locale.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Takes `parsed` by value, so whatever was already read, such as method and target, travels with
// the error. Keep-alive is cleared because after a refusal the start of the next request is
// unknown.
ParsedRequest Fail(ParsedRequest parsed, int status, std::string text) {
  parsed.state = State::Error;
  parsed.errorStatus = status;
  parsed.errorText = std::move(text);
  parsed.keepAlive = false;
  return parsed;
}

// A partial first line can already be told apart from a request: requests
// hold no control bytes, so binary junk is refused without waiting for more.
bool LooksLikeRequestStart(std::string_view partialLine) {
  return std::none_of(partialLine.begin(), partialLine.end(), [](char c) {
    auto b = static_cast<unsigned char>(c);
    // A carriage return passes because its line feed may still be on the way. The unsigned copy
    // keeps bytes from 0x80 up from comparing as negative where char is signed.
    return (b < 0x20 && b != '\r') || b == 0x7F;
  });
}

// What the header lines said, gathered before the body is looked at.
struct HeaderFacts {
  bool http10 = false;
  bool hasLength = false;
  std::uint64_t contentLength = 0;
  bool hasTransferEncoding = false;
  bool chunked = false;  // the body is sent as chunks (the only coding taken)
  bool connectionClose = false;
  bool connectionKeepAlive = false;
  bool expectContinue = false;
  bool unknownExpectation = false;
};

// Reads "METHOD SP target SP HTTP/1.x" into `parsed`. Returns 0, or the status
// to refuse with (and `error` says why).
int ParseRequestLine(std::string_view line, ParsedRequest& parsed, HeaderFacts& facts,
                     std::string& error) {
  std::size_t first = line.find(' ');
  // With no first space the search is skipped, as npos + 1 would wrap to 0. The one test of
  // `second` below then covers both missing spaces.
  std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos) {
    error = "malformed request line; expected METHOD /path HTTP/1.1";
    return 400;
  }
  // For "GET /a HTTP/1.1" the spaces are at 3 and 6, giving method "GET", target "/a" and the
  // version from 7 on.
  std::string_view method = line.substr(0, first);
  std::string_view target = line.substr(first + 1, second - first - 1);
  std::string_view version = line.substr(second + 1);
  if (!IsToken(method)) {
    error = "malformed request method";
    return 400;
  }
  bool targetOk = !target.empty() && target.front() == '/' &&
                  std::none_of(target.begin(), target.end(), [](char c) {
                    auto b = static_cast<unsigned char>(c);
                    return b <= 0x20 || b == 0x7F;
                  });
  if (!targetOk) {
    error = "malformed request target; expected a path starting with /";
    return 400;
  }
  // The size test must come first, as it makes the fixed indexes valid. "HTTP/2.0" has the right
  // shape and goes on to the 505 below, while "http/1.1" is a 400.
  if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || version[6] != '.' ||
      version[5] < '0' || version[5] > '9' || version[7] < '0' || version[7] > '9') {
    error = "malformed HTTP version";
    return 400;
  }
  if (version != "HTTP/1.1" && version != "HTTP/1.0") {
    error = "HTTP version not supported; use HTTP/1.1";
    return 505;
  }
  facts.http10 = version == "HTTP/1.0";
  // Assigned only once the whole line has passed, so a refused request line leaves method and
  // target empty and the server logs them as "-".
  parsed.request.method.assign(method);
  parsed.request.target.assign(target);
  return 0;
}

int ParseContentLength(std::string_view value, HeaderFacts& facts, std::string& error) {
  // Digits only: "+5", "5, 5" or " 0x5" are refused, they are how requests
  // get smuggled past proxies that read them differently.
  if (value.empty() || value.size() > 18 ||
      !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    error = value.size() > 18 ? "Content-Length is too large" : "malformed Content-Length";
    return value.size() > 18 ? 413 : 400;
  }
  std::uint64_t length = 0;
  // Cannot overflow: at most 18 digits stay below 10^18, well within 64 bits.
  for (char c : value) length = length * 10 + static_cast<std::uint64_t>(c - '0');
  // Repeated headers are compared by value, so "5" and "05" agree, while "5" and "6" are refused.
  if (facts.hasLength && facts.contentLength != length) {
    error = "conflicting Content-Length headers";
    return 400;
  }
  facts.hasLength = true;
  facts.contentLength = length;
  return 0;
}

// Flags are only ever set, so several Connection headers add up. "keep-alive, Close" sets both
// flags; the caller lets close win. Other options are ignored.
void ParseConnection(std::string_view value, HeaderFacts& facts) {
  while (!value.empty()) {
    std::size_t comma = value.find(',');
    std::string_view option = Trim(value.substr(0, comma));
    if (EqualsNoCase(option, "close")) facts.connectionClose = true;
    if (EqualsNoCase(option, "keep-alive")) facts.connectionKeepAlive = true;
    value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
  }
}

int ParseHeaderLine(std::string_view line, ParsedRequest& parsed, HeaderFacts& facts,
                    std::string& error) {
  if (line.front() == ' ' || line.front() == '\t') {
    error = "folded header lines are not supported";
    return 400;
  }
  std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || !IsToken(line.substr(0, colon))) {
    error = "malformed header line";
    return 400;
  }
  std::string_view name = line.substr(0, colon);
  std::string_view value = Trim(line.substr(colon + 1));
  bool valueOk = std::none_of(value.begin(), value.end(), [](char c) {
    auto b = static_cast<unsigned char>(c);
    return (b < 0x20 && b != '\t') || b == 0x7F;
  });
  if (!valueOk) {
    error = "control characters in a header value";
    return 400;
  }
  if (EqualsNoCase(name, "Content-Length")) return ParseContentLength(value, facts, error);
  if (EqualsNoCase(name, "Transfer-Encoding")) {
    // Only "chunked" alone: a compressed body or a coding list ("gzip,
    // chunked") is not taken, and a second header line is refused rather
    // than read one way when a proxy in front reads it another.
    if (facts.hasTransferEncoding || !EqualsNoCase(value, "chunked")) {
      error = "only Transfer-Encoding: chunked is supported";
      return 501;
    }
    facts.hasTransferEncoding = true;
    facts.chunked = true;
  }
  if (EqualsNoCase(name, "Connection")) ParseConnection(value, facts);
  if (EqualsNoCase(name, "Content-Type")) parsed.request.contentType.assign(value);
  if (EqualsNoCase(name, "Origin")) parsed.request.origin.assign(value);
  if (EqualsNoCase(name, "Accept-Encoding")) parsed.request.acceptEncoding.assign(value);
  if (EqualsNoCase(name, "Expect")) {
    if (EqualsNoCase(value, "100-continue")) {
      facts.expectContinue = true;
    } else {
      facts.unknownExpectation = true;
    }
  }
  return 0;
}

// One line of the chunked framing (a chunk's size, or a trailer) starting at
// `at`: its end (the byte after its "\n") and its text without the line end,
// or npos when the line has not arrived yet.
std::size_t ChunkLine(std::string_view buffer, std::size_t at, std::string_view& line) {
  std::size_t newline = buffer.find('\n', at);
  if (newline == std::string_view::npos) return std::string_view::npos;
  line = buffer.substr(at, newline - at);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return newline + 1;
}

// The body sent as chunks ("SIZE[;ext]\r\nDATA\r\n" ..., "0\r\n", trailer
// lines, "\r\n"). The decoded body counts against the same request limit as
// a Content-Length body; the framing (size lines, extensions, trailers) may
// add at most the header limit, so the raw input stays within what the
// server reads for one request. Trailer fields are read and dropped.
ParsedRequest ParseChunkedBody(std::string_view buffer, std::size_t headBytes, const HttpLimits& limits,
                               ParsedRequest parsed) {
  const std::size_t maxBody = limits.maxRequestBytes - std::min(headBytes, limits.maxRequestBytes);
  // Half the header limit: the whole input of one request then stays within
  // what the server reads before it gives up on it.
  const std::size_t maxFraming = limits.maxHeaderBytes / 2;
  const std::string tooLarge =
      "request is larger than " + std::to_string(limits.maxRequestBytes) + " bytes";
  std::string body;
  std::size_t at = headBytes;
  auto needMore = [&](ParsedRequest& p) -> ParsedRequest {
    // The raw body so far: what the slow-client deadline runs on.
    p.bodyBytes = buffer.size() - headBytes;
    if (p.bodyBytes - std::min(p.bodyBytes, body.size()) > maxFraming) {
      return Fail(std::move(p), 413, "chunked framing is larger than " + std::to_string(maxFraming) +
                                         " bytes");
    }
    return std::move(p);
  };
  while (true) {
    std::string_view line;
    std::size_t next = ChunkLine(buffer, at, line);
    if (next == std::string_view::npos) return needMore(parsed);
    std::string_view size = line.substr(0, line.find(';'));
    size = Trim(size);
    if (size.empty() || size.size() > 8 ||
        !std::all_of(size.begin(), size.end(), [](char c) {
          return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        })) {
      return Fail(std::move(parsed), size.size() > 8 ? 413 : 400,
                  size.size() > 8 ? tooLarge : "malformed chunk size line");
    }
    bool controls = std::any_of(line.begin(), line.end(), [](char c) {
      auto b = static_cast<unsigned char>(c);
      return (b < 0x20 && b != '\t') || b == 0x7F;
    });
    if (controls) return Fail(std::move(parsed), 400, "control characters in a chunk size line");
    std::size_t length = 0;
    for (char c : size) {
      int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
      length = length * 16 + static_cast<std::size_t>(digit);
    }
    if (length > maxBody - body.size()) return Fail(std::move(parsed), 413, tooLarge);
    at = next;
    if (length == 0) break;
    if (buffer.size() < at + length) {
      body.append(buffer.substr(at));  // counted as body, not framing, while it arrives
      return needMore(parsed);
    }
    body.append(buffer.substr(at, length));
    at += length;
    // The data ends with its line end, nothing else.
    if (at >= buffer.size()) return needMore(parsed);
    if (buffer[at] == '\r') {
      if (at + 1 >= buffer.size()) return needMore(parsed);
      ++at;
    }
    if (buffer[at] != '\n') return Fail(std::move(parsed), 400, "a chunk is longer than its size says");
    ++at;
  }
  // Trailer lines up to an empty one.
  while (true) {
    std::string_view line;
    std::size_t next = ChunkLine(buffer, at, line);
    if (next == std::string_view::npos) return needMore(parsed);
    if (line.find('\r') != std::string_view::npos) {
      return Fail(std::move(parsed), 400, "stray carriage return in the chunked trailer");
    }
    at = next;
    if (line.empty()) break;
    if (line.front() == ' ' || line.front() == '\t' || line.find(':') == std::string_view::npos ||
        !IsToken(line.substr(0, line.find(':')))) {
      return Fail(std::move(parsed), 400, "malformed trailer line");
    }
    if ((at - headBytes) - body.size() > maxFraming) {
      return Fail(std::move(parsed), 413, "chunked framing is larger than " +
                                              std::to_string(maxFraming) + " bytes");
    }
  }
  parsed.state = State::Complete;
  parsed.bodyBytes = body.size();
  parsed.request.body = std::move(body);
  parsed.consumed = at;
  return parsed;
}

}  // namespace

ParsedRequest ParseHttpRequest(std::string_view buffer, const HttpLimits& limits) {
  ParsedRequest parsed;
  const std::size_t maxHeader = std::min(limits.maxHeaderBytes, limits.maxRequestBytes);

  // Blank lines before a request are allowed (some clients end a body with an
  // extra CRLF); they count towards the header limit.
  std::size_t skip = 0;
  while (skip < buffer.size() && (buffer[skip] == '\r' || buffer[skip] == '\n')) ++skip;
  if (skip > maxHeader) return Fail(parsed, 431, "request header section is too large");
  std::string_view data = buffer.substr(skip);

  HeaderFacts facts;
  std::string error;
  std::size_t lineStart = 0;
  std::size_t headerEnd = 0;
  while (headerEnd == 0) {
    std::size_t newline = data.find('\n', lineStart);
    if (newline == std::string_view::npos) {
      if (lineStart == 0 && !LooksLikeRequestStart(data)) {
        return Fail(parsed, 400, "malformed request line; expected METHOD /path HTTP/1.1");
      }
      if (skip + data.size() > maxHeader) {
        return Fail(parsed, 431, "request header section is larger than " +
                                     std::to_string(maxHeader) + " bytes");
      }
      return parsed;
    }
    if (skip + newline + 1 > maxHeader) {
      return Fail(parsed, 431, "request header section is larger than " +
                                   std::to_string(maxHeader) + " bytes");
    }
    std::string_view line = data.substr(lineStart, newline - lineStart);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find('\r') != std::string_view::npos) {
      return Fail(parsed, 400, "stray carriage return in the request head");
    }
    int status = 0;
    if (lineStart == 0) {
      status = ParseRequestLine(line, parsed, facts, error);
    } else if (line.empty()) {
      headerEnd = newline + 1;
    } else {
      status = ParseHeaderLine(line, parsed, facts, error);
    }
    if (status != 0) return Fail(parsed, status, error);
    lineStart = newline + 1;
  }

  parsed.keepAlive = facts.http10 ? (facts.connectionKeepAlive && !facts.connectionClose)
                                  : !facts.connectionClose;
  if (facts.chunked && facts.hasLength) {
    // Both framings at once is how requests get smuggled past a proxy.
    return Fail(parsed, 400, "both Transfer-Encoding and Content-Length");
  }
  if (facts.chunked && facts.http10) {
    return Fail(parsed, 400, "Transfer-Encoding in an HTTP/1.0 request");
  }
  if (facts.unknownExpectation) return Fail(parsed, 417, "only Expect: 100-continue is supported");
  const std::size_t headBytes = skip + headerEnd;
  parsed.headersDone = true;
  parsed.expectContinue = facts.expectContinue;
  if (facts.chunked) return ParseChunkedBody(buffer, headBytes, limits, std::move(parsed));
  if (facts.contentLength > limits.maxRequestBytes - std::min(headBytes, limits.maxRequestBytes)) {
    return Fail(parsed, 413, "request is larger than " + std::to_string(limits.maxRequestBytes) +
                                 " bytes");
  }
  const std::size_t total = headBytes + static_cast<std::size_t>(facts.contentLength);
  // Without Content-Length a request has no body.
  parsed.bodyBytes = static_cast<std::size_t>(facts.contentLength);
  if (buffer.size() < total) return parsed;

  parsed.state = State::Complete;
  parsed.request.body.assign(buffer.substr(headBytes, static_cast<std::size_t>(facts.contentLength)));
  parsed.consumed = total;
  return parsed;
}

}  // namespace mc::server
