// file_copy.cpp - sealed memory files, at most a share of the descriptors the
// process may open (the rest are the connections').
#include "server/file_copy.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>

#include "server/http_message.h"

namespace mc::server {

namespace {

std::atomic<long> open{0};

// A quarter of the soft descriptor limit, worked out once: a limit of 1024 gives 256. An unlimited
// or unreadable limit gives 4096.
long Budget() {
  static const long budget = [] {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 4096L;
    return static_cast<long>(limit.rlim_cur / 4);
  }();
  return budget;
}

}  // namespace

std::shared_ptr<const FileCopy> FileCopy::Make(std::string_view bytes) {
  if (bytes.empty() || open.fetch_add(1) >= Budget()) {
    open.fetch_sub(1);
    return nullptr;
  }
  std::string head = ResponseHead(HttpResponse(), bytes.size(), false);
  int fd = ::memfd_create("mergecase-copy", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  bool written = fd >= 0;
  for (std::string_view part : {std::string_view(head), bytes}) {
    // A write may take fewer bytes than asked, so each pass resumes at `at`. A result of zero or
    // less clears `written`, which also skips the remaining part.
    for (std::size_t at = 0; written && at < part.size();) {
      ssize_t n = ::write(fd, part.data() + at, part.size() - at);
      written = n > 0;
      if (written) at += static_cast<std::size_t>(n);
    }
  }
  // Sealing has to follow the last write, since F_SEAL_WRITE refuses later ones; it works only
  // because the file was created with MFD_ALLOW_SEALING.
  if (!written ||
      ::fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
    if (fd >= 0) ::close(fd);
    open.fetch_sub(1);
    return nullptr;
  }
  // Taken before std::move(head) empties the string.
  const std::size_t size = head.size() + bytes.size();
  return std::shared_ptr<const FileCopy>(new FileCopy(fd, size, std::move(head)));
}

// Runs when the last shared_ptr goes, so a holder keeps the descriptor open.
FileCopy::~FileCopy() {
  ::close(fd_);
  open.fetch_sub(1);
}

}  // namespace mc::server
