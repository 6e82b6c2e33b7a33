// server_test_support.h - fixtures shared by the save-server tests: a scratch
// folder, a log that records its lines, and the server program as a child.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "server/server_log.h"

namespace mc::server::testing {

// A fresh folder under the system's temporary folder, removed with its files.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, std::string_view text);
std::string ReadFile(const std::string& path);

// Runs `program` with `args` to its end, its standard output and error into
// `outputPath`; its exit code, or 128 + signal.
int RunProgram(const std::string& program, const std::vector<std::string>& args,
               const std::string& outputPath);

// Collects log lines from any thread.
class LogRecorder {
 public:
  LogSink Sink();
  std::vector<std::string> Lines() const;
  bool Contains(std::string_view fragment) const;
  std::string Joined() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// mergecase-server started as a child process; its log goes to a file.
class ServerProcess {
 public:
  ServerProcess() = default;
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Starts the server program with `args`; false when it could not be started.
  bool Spawn(const std::vector<std::string>& args, const std::string& logPath);
  // Reads the "listening on ADDR:PORT" line; the port, or -1.
  int WaitListening();
  void Signal(int signal);
  // Waits for the child; its exit code, or 128 + signal when killed.
  int Wait();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int stdoutFd_ = -1;
};

}  // namespace mc::server::testing
