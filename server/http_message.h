// http_message.h - the request and reply the save service speaks, free of any
// socket, so the game can call the service in process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/file_copy.h"

namespace mc::server {

struct HttpRequest {
  std::string method;
  std::string target;  // path?query, exactly as sent
  std::string contentType;
  std::string body;
  // Headers the web front reads (server/web_front.h); empty when not sent.
  std::string origin = {};
  std::string acceptEncoding = {};
  // When the request had wholly arrived, in nanoseconds of the steady clock
  // (SteadyNanos in server/storage.h); 0 when not known. A store that checks
  // whether a copy kept in memory is still current may share one check
  // among the downloads that had all arrived before it began.
  std::int64_t arrivedNs = 0;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  // When set, the body itself (and `body` is empty): a copy kept in memory
  // goes out without being copied. Handle() never sets it.
  std::shared_ptr<const std::string> sharedBody;
  // With sharedBody: the same bytes in a sealed memory file, sent from there.
  std::shared_ptr<const FileCopy> sharedFile;
  // Extra header lines beyond Content-Type and Content-Length (for example
  // Allow on a 405).
  std::vector<std::pair<std::string, std::string>> headers;
};

// The reason phrase of a status code ("Not Found"); "Unknown" for codes the
// server never sends.
std::string_view StatusReason(int status);

// The status line and headers of `response` for a body of `bodyBytes`, with
// "Connection: close" when `close`; the body follows.
std::string ResponseHead(const HttpResponse& response, std::size_t bodyBytes, bool close);

// A reply whose body is one line of plain text ending in "\n".
HttpResponse TextResponse(int status, std::string_view line);

}  // namespace mc::server
