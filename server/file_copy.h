// file_copy.h - a copy kept in memory as a sealed memory file as well, so the
// server sends it with sendfile: the kernel hands the file's pages to the
// socket instead of copying the bytes into buffers of its own for every reply.
// Sealed, the file's bytes can never change under a reply still in flight.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace mc::server {

class FileCopy {
 public:
  // None when the system gives no memory file (or too many are open).
  static std::shared_ptr<const FileCopy> Make(std::string_view bytes);
  ~FileCopy();
  FileCopy(const FileCopy&) = delete;
  FileCopy& operator=(const FileCopy&) = delete;

  int fd() const { return fd_; }
  std::size_t size() const { return size_; }

 private:
  FileCopy(int fd, std::size_t size) : fd_(fd), size_(size) {}
  int fd_;
  std::size_t size_;
};

}  // namespace mc::server
