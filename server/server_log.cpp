// server_log.cpp - log sink of the save server.
#include "server/server_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace mc::server {

namespace {

void WriteLine(int fd, std::string_view line) {
  std::string text(line);
  text.push_back('\n');
  // One write() per line: the kernel keeps it whole even with many writers.
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace

void LogToStderr(std::string_view line) { WriteLine(STDERR_FILENO, line); }

LogFile::LogFile(std::string path) : path_(std::move(path)) { fd_ = Open(); }

LogFile::~LogFile() {
  if (fd_ >= 0) ::close(fd_);
}

int LogFile::Open() {
  int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640);
  error_ = fd < 0 ? std::strerror(errno) : "";
  return fd;
}

bool LogFile::Reopen() {
  int fd = Open();
  if (fd < 0) return false;  // the old file goes on receiving the lines
  if (fd_ < 0) {
    fd_ = fd;
    return true;
  }
  // dup2 replaces the old file under the same number in one step.
  bool swapped = ::dup2(fd, fd_) >= 0;
  if (!swapped) error_ = std::strerror(errno);
  ::close(fd);
  return swapped;
}

void LogFile::Write(std::string_view line) {
  if (fd_ >= 0) WriteLine(fd_, line);
}

LogSink LogFile::Sink() {
  return [this](std::string_view line) { Write(line); };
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
