// Device facts from the operating system and the id file.
#include "engine/desktop/desktop_device.h"

#include <fcntl.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/text_util.h"

namespace mc {
namespace {

// Gives a desktop run its identity, its clock and a way to open addresses. The constructor settles
// the id at once, from the id file or by creating one. The clock is either free, reading the
// system on each call, or anchored to a start and advanced by Time::unscaledTime(), once the
// caller gives a start or FollowFrames takes one. Calendar time and Unix time keep separate starts
// and offsets, because one can shift without the other.
bool IsIdText(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string RandomHex128() {
  unsigned char bytes[16] = {};
  bool ok = false;
  if (int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC); fd >= 0) {
    // A short read counts as failure too; the fallback then overwrites all sixteen bytes.
    ok = ::read(fd, bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes);
    ::close(fd);
  }
  if (!ok) {
    Log::Warn("Device: /dev/urandom unreadable; using random_device for the id");
    std::random_device rd;
    for (auto& b : bytes) b = static_cast<unsigned char>(rd());
  }
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    // High half first: byte 0x3f becomes "3f", so 16 bytes give the 32 characters IsIdText
    // requires.
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

// Returns the first line without the newline CreateOnce adds. A file that cannot be opened reads
// as empty, so LoadOrCreateId also asks whether the path exists.
std::string ReadIdFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string s;
  if (in) std::getline(in, s);
  return s;
}

// Syncing a file does not cover its name in the folder, so the folder is synced as well after the
// link is made.
bool SyncFolder(const std::string& folder) {
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  ::fsync(dir);
  ::close(dir);
  return true;
}

// Writes `text` to `temp`, fsynced, and links it to `path` only when `path`
// does not exist: two starts at once still end with one id.
bool CreateOnce(const std::string& folder, const std::string& path, const std::string& text) {
  // The process id keeps two starts from writing to the same temporary file.
  std::string temp = path + ".tmp." + std::to_string(::getpid());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::string line = text + "\n";
  bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
            ::fsync(fd) == 0;
  ::close(fd);
  // The link fails if the path exists, where a rename would replace it. The text is complete and
  // synced by now, so no other start can read half an id.
  bool linked = ok && ::link(temp.c_str(), path.c_str()) == 0;
  // The cleanup calls below may change errno, so it is saved here and put back for the caller.
  int err = errno;
  ::unlink(temp.c_str());
  SyncFolder(folder);
  errno = err;
  return linked;
}

std::string HostName() {
  char buf[256] = {};
  // One byte is held back so that a cut-off name still ends in the zero from the initializer.
  if (::gethostname(buf, sizeof buf - 1) != 0 || !buf[0]) return "Desktop";
  return buf;
}

std::string MachineModel() {
  struct utsname u {};
  if (::uname(&u) != 0) return "Desktop";
  return std::string("Desktop ") + u.machine;
}

}  // namespace

DesktopDevice::DesktopDevice(std::string dataFolder, std::string appVersion,
                             std::optional<DateTime> clockStart)
    : DesktopDevice(std::move(dataFolder), std::move(appVersion), clockStart, Settings{}) {}

DesktopDevice::DesktopDevice(std::string dataFolder, std::string appVersion,
                             std::optional<DateTime> clockStart, Settings settings)
    : folder_(std::move(dataFolder)),
      name_(HostName()),
      model_(MachineModel()),
      version_(std::move(appVersion)),
      clockStart_(clockStart),
      unixStart_(clockStart ? clockStart->ToUnixSeconds() : 0),
      clockGiven_(clockStart.has_value()),
      settings_(settings) {
  // An empty folder would put the id file in the root directory, as "/device_id". This has to come
  // before LoadOrCreateId, which builds its path from folder_.
  if (folder_.empty()) folder_ = ".";
  id_ = LoadOrCreateId();
}

std::string DesktopDevice::LoadOrCreateId() {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  const std::string path = folder_ + "/" + kIdFileName;
  std::string existing = ReadIdFile(path);
  if (IsIdText(existing)) return existing;
  if (!existing.empty() || std::filesystem::exists(path, ec)) {
    // A damaged id file is replaced: an unreadable id names no saved game.
    Log::Warn("Device: " + path + " is damaged; making a new device id");
    // CreateOnce never replaces an existing file, so the damaged one has to go first.
    std::filesystem::remove(path, ec);
  }
  std::string id = RandomHex128();
  if (CreateOnce(folder_, path, id)) return id;
  // Another start may have won the race; its id is the one on disk.
  std::string winner = ReadIdFile(path);
  if (IsIdText(winner)) return winner;
  Log::Error("Device: cannot store the device id in " + path + ": " + std::strerror(errno) +
             "; it lasts for this run only");
  return id;
}

bool DesktopDevice::IsOpenableURL(const std::string& url) {
  std::string lower = text::ToLower(url);
  if (!text::StartsWith(lower, "https://") && !text::StartsWith(lower, "http://") &&
      !text::StartsWith(lower, "mailto:"))
    return false;
  // Read as unsigned, UTF-8 bytes from 0x80 up pass; as signed chars they would be negative and
  // count as control characters.
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

void DesktopDevice::OpenURL(const std::string& url) {
  Log::Info("Open URL " + url);
  if (!settings_.allowOpenURL) return;
  if (!IsOpenableURL(url)) {
    Log::Warn("Open URL refused (not a web or mail address): " + url);
    return;
  }
  // Everything the child needs is made before fork: after it only exec and _exit.
  std::string prog = "xdg-open";
  char* argv[] = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t child = ::fork();
  if (child < 0) {
    Log::Error(std::string("Open URL: fork failed: ") + std::strerror(errno));
    return;
  }
  if (child == 0) {
    // The grandchild runs xdg-open; the child ends at once so nothing is left to reap.
    if (::fork() == 0) {
      ::execvp(argv[0], argv);
      ::_exit(127);
    }
    ::_exit(0);
  }
  int status = 0;
  // The wait is short, as the child exits right after its own fork. A signal can interrupt it, and
  // stopping there would leave the child unreaped.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

DateTime DesktopDevice::SystemNow() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t secs = system_clock::to_time_t(now);
  std::tm local{};
  ::localtime_r(&secs, &local);
  auto sub = duration_cast<nanoseconds>(now.time_since_epoch()) % seconds(1);
  if (sub.count() < 0) sub += seconds(1);
  DateTime t = DateTime::FromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                   local.tm_hour, local.tm_min, local.tm_sec, DateTimeKind::Local);
  // A tick is 100 nanoseconds, so a fraction of 123456789 ns adds 1234567 ticks to the whole
  // second.
  return DateTime(t.Ticks() + sub.count() / 100, DateTimeKind::Local);
}

DateTime DesktopDevice::Now() const {
  if (clockStart_) return clockStart_->AddSeconds(Time::unscaledTime() + localOffset_);
  return SystemNow();
}

void DesktopDevice::FollowFrames() {
  if (clockStart_) return;
  const double elapsed = Time::unscaledTime();
  // The start is set back by the time already elapsed, so Now() goes on without a jump: at
  // 12:00:10 with 10 seconds elapsed, the start becomes 12:00:00.
  clockStart_ = SystemNow().AddSeconds(-elapsed);
  using namespace std::chrono;
  unixStart_ = duration<double>(system_clock::now().time_since_epoch()).count() - elapsed;
}

double DesktopDevice::UnixNow() const {
  using namespace std::chrono;
  if (clockStart_) return unixStart_ + (Time::unscaledTime() + unixOffset_);
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

bool DesktopDevice::KeepUpWithSystemClock(double tolerance) {
  // A free clock has no drift to correct, since it reads the system directly.
  if (clockGiven_ || !clockStart_) return false;
  using namespace std::chrono;
  const double elapsed = Time::unscaledTime();
  const double unixNow = duration<double>(system_clock::now().time_since_epoch()).count();
  const double unixDrift = unixNow - (unixStart_ + (elapsed + unixOffset_));
  const double localDrift = SystemNow().SecondsSince(clockStart_->AddSeconds(elapsed + localOffset_));
  // Either drift alone is enough to move the clock. When daylight saving begins, localDrift is
  // about 3600 while unixDrift stays near 0.
  if (std::fabs(unixDrift) <= tolerance && std::fabs(localDrift) <= tolerance) return false;
  // The drifts were measured with the current offsets applied, so they are added: an offset of 5
  // with a further drift of 3 becomes 8.
  unixOffset_ += unixDrift;
  localOffset_ += localDrift;
  return true;
}

}  // namespace mc
