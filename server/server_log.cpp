// server_log.cpp - log sink of the save server.
#include "server/server_log.h"

#include <unistd.h>

#include <cstdio>

namespace mc::server {

void LogToStderr(std::string_view line) {
  std::string text(line);
  text.push_back('\n');
  // One write() per line: the kernel keeps it whole even with many writers.
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(STDERR_FILENO, data, left);
    if (n <= 0) return;
    data += n;
    left -= static_cast<std::size_t>(n);
  }
}

void EmitLog(const LogSink& sink, std::string_view line) {
  if (sink) {
    sink(line);
  } else {
    LogToStderr(line);
  }
}

std::string PrintableForLog(std::string_view text, std::size_t maxBytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(std::min(text.size(), maxBytes) + 8);
  for (unsigned char c : text) {
    if (out.size() >= maxBytes) {
      out += "...";
      break;
    }
    if (c > 0x20 && c < 0x7F && c != '%') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

}  // namespace mc::server
