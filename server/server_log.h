// server_log.h - where the save server writes its plain log lines.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace mc::server {

// Receives one finished log line (no trailing newline). Must be safe to call
// from several threads at once. An empty sink means standard error.
using LogSink = std::function<void(std::string_view line)>;

// Writes the line to standard error in a single write, so lines from the
// worker threads never interleave.
void LogToStderr(std::string_view line);

// Sends `line` to `sink`, or to standard error when the sink is empty.
void EmitLog(const LogSink& sink, std::string_view line);

// A log file that lines are appended to, each in one write(); Reopen opens
// the path again (after the operator moved the file away to rotate it) and
// swaps the new file in under the same descriptor, so writers on other
// threads never see it closed.
class LogFile {
 public:
  explicit LogFile(std::string path);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // False (and `error` set) when the file could not be opened.
  bool ok() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }
  bool Reopen();
  void Write(std::string_view line);
  // A sink writing to this file; the file must outlive it.
  LogSink Sink();

 private:
  int Open();
  std::string path_;
  std::string error_;
  int fd_ = -1;
};

// Renders outside bytes (paths, names) printable for a log line: anything
// outside visible ASCII becomes %XX and the text is cut at `maxBytes`, so a
// client can neither forge log lines nor flood the log.
std::string PrintableForLog(std::string_view text, std::size_t maxBytes = 200);

}  // namespace mc::server
