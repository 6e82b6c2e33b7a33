// server_test_support.cpp - scratch folders, recorded logs, child servers.
#include "server_test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// Runs programs as child processes, and gives tests scratch folders, whole-file reads and writes,
// and a log recorder guarded by a mutex. RunProgram blocks until its child ends; ServerProcess
// splits that work into steps. Spawn starts the child with a pipe on its standard output,
// WaitListening reads one line from the pipe to learn the port, and Signal and Wait end the child.
// The steps share the pid, which Wait sets back to -1 once the child has been reaped.
extern char** environ;

namespace mc::server::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "mc_server_test_XXXXXX").string();
  // mkdtemp fills in the X's in place, so it needs the string's own writable buffer. On failure
  // path_ stays empty, and the destructor then removes nothing.
  if (char* made = ::mkdtemp(pattern.data())) path_ = made;
}

TempDir::~TempDir() {
  // With an error_code remove_all does not throw on a file it cannot delete; an exception leaving
  // a destructor would end the test program.
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int RunProgram(const std::string& program, const std::vector<std::string>& args,
               const std::string& outputPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The actions run in the order they were added. Standard output is already the file here, so
  // standard error shares its offset and neither stream overwrites the other.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::vector<std::string> argvText{program};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into argvText, which must be complete before this loop and stay alive
  // until the spawn call returns.
  for (auto& arg : argvText) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // An exit code of 3 comes back as 3, a death by SIGKILL (9) as 137.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

LogSink LogRecorder::Sink() {
  // The sink holds a bare pointer to this recorder, so the recorder must outlive whatever logs
  // through it.
  return [this](std::string_view line) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
  };
}

std::vector<std::string> LogRecorder::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool LogRecorder::Contains(std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  for (const auto& line : lines_) {
    if (line.find(fragment) != std::string::npos) return true;
  }
  return false;
}

std::string LogRecorder::Joined() const {
  std::lock_guard lock(mutex_);
  std::string all;
  for (const auto& line : lines_) all += line + "\n";
  return all;
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) {
    // SIGKILL cannot be caught or ignored, so the Wait that follows does not hang on a child that
    // refuses to stop.
    Signal(SIGKILL);
    Wait();
  }
  if (stdoutFd_ >= 0) ::close(stdoutFd_);
}

bool ServerProcess::Spawn(const std::vector<std::string>& args, const std::string& logPath) {
  int pipeFds[2];
  // O_CLOEXEC closes both original pipe ends in the child; the copy that dup2 puts on its standard
  // output does not inherit the flag and stays open.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  // Appending lets several children started on one log path add to the same file.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0644);
  std::vector<std::string> argvText{MC_SERVER_EXE};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& arg : argvText) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int rc = ::posix_spawn(&pid_, MC_SERVER_EXE, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  // Only the read end is kept. Because the parent's write end is closed, a child that dies before
  // printing gives WaitListening an end of file instead of a read that never returns.
  stdoutFd_ = pipeFds[0];
  if (rc != 0) pid_ = -1;
  return rc == 0;
}

int ServerProcess::WaitListening() {
  std::string line;
  char c;
  while (::read(stdoutFd_, &c, 1) == 1 && c != '\n') line.push_back(c);
  constexpr std::string_view kPrefix = "listening on ";
  // The last colon is the one before the port, even when the address has colons itself: "listening
  // on [::1]:8080" gives 8080.
  std::size_t colon = line.rfind(':');
  if (line.rfind(kPrefix, 0) != 0 || colon == std::string::npos) return -1;
  return std::atoi(line.c_str() + colon + 1);
}

void ServerProcess::Signal(int signal) {
  // The guard matters: kill with pid -1 would signal every process this user may signal.
  if (pid_ > 0) ::kill(pid_, signal);
}

int ServerProcess::Wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // Forgetting the pid makes a second Wait return -1 and keeps the destructor from killing an
  // unrelated process that was given the same number.
  pid_ = -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace mc::server::testing
