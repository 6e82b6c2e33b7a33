// A child program with its standard input and output on pipes, for tests
// that drive the real executables.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace mc::testing {

class ChildProcess {
 public:
  // Starts `argv[0]` with the arguments; stderr goes to `stderrFile` when given.
  explicit ChildProcess(std::vector<std::string> argv, const std::string& stderrFile = "");
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool running() const { return pid_ > 0; }
  bool Send(const std::string& line);
  // The next line of standard output, or none after `timeoutMs` or at the end.
  std::optional<std::string> ReadLine(int timeoutMs = 10000);
  // Sends a command and returns its one-line answer.
  std::optional<std::string> Ask(const std::string& line, int timeoutMs = 10000);
  // Closes standard input and waits for the exit status (-1 on a timeout).
  int Wait(int timeoutMs = 10000);
  void Kill(int signal);

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string buffer_;
};

}  // namespace mc::testing
