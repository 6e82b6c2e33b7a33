// http_request_parser.h - reads one HTTP/1.1 request from the front of a
// connection's input buffer: request line, headers, Content-Length body.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "server/http_message.h"

namespace mc::server {

struct HttpLimits {
  std::size_t maxRequestBytes = 2 << 20;  // request line, headers and body
  std::size_t maxHeaderBytes = 64 << 10;  // request line and headers
};

struct ParsedRequest {
  enum class State { NeedMore, Complete, Error };
  State state = State::NeedMore;
  // Method and target are set as soon as the request line has been read (so
  // an error can still be logged with them); the rest once Complete.
  HttpRequest request;
  std::size_t consumed = 0;     // Complete: bytes this request took
  bool headersDone = false;     // the body is all that is missing
  std::size_t bodyBytes = 0;    // once headersDone: the declared body length
  bool expectContinue = false;  // the client waits for "100 Continue"
  bool keepAlive = true;
  int errorStatus = 0;          // Error: the status to answer with
  std::string errorText;        // Error: one line saying what was wrong
};

// Parses the request at the front of `buffer`. NeedMore means the buffer holds
// a valid beginning; an Error is final and the connection should be closed
// after the answer. Stateless: call again with the grown buffer.
ParsedRequest ParseHttpRequest(std::string_view buffer, const HttpLimits& limits);

}  // namespace mc::server
