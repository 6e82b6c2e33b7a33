// http_message.cpp - status phrases and plain-text replies.
#include "server/http_message.h"

namespace mc::server {

// Turns a reply into the text that goes on the wire before its body. ResponseHead builds the
// status line and headers, taking the phrase from StatusReason, while TextResponse fills in a
// reply for short plain messages; none of them keeps state.
std::string_view StatusReason(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 417: return "Expectation Failed";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
  }
}

// The length comes from the caller rather than from response.body, since the body may be held in
// sharedBody instead.
std::string ResponseHead(const HttpResponse& response, std::size_t bodyBytes, bool close) {
  std::string out;
  out.reserve(192);
  out += "HTTP/1.1 ";
  out += std::to_string(response.status);
  out += ' ';
  out += StatusReason(response.status);
  out += "\r\nContent-Type: ";
  out += response.contentType;
  out += "\r\nContent-Length: ";
  out += std::to_string(bodyBytes);
  // Saves and the time change all the time; nothing on the way may keep them.
  out += "\r\nCache-Control: no-store\r\n";
  for (const auto& [name, value] : response.headers) {
    out += name;
    out += ": ";
    out += value;
    out += "\r\n";
  }
  if (close) out += "Connection: close\r\n";
  // This empty line ends the head; the body's bytes must follow directly.
  out += "\r\n";
  return out;
}

HttpResponse TextResponse(int status, std::string_view line) {
  // contentType keeps its plain-text default. The line "Not Found" makes a 10-byte body: 9
  // characters and the newline.
  HttpResponse response;
  response.status = status;
  response.body.assign(line);
  response.body.push_back('\n');
  return response;
}

}  // namespace mc::server
