// file_copy.h - a copy kept in memory as a sealed memory file as well, so the
// server sends it with sendfile: the kernel hands the file's pages to the
// socket instead of copying the bytes into buffers of its own for every reply.
// The file holds the head of the plain answer that carries the copy, then the
// copy, so such an answer is one sendfile. Sealed, the file's bytes can never
// change under a reply still in flight.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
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
  // The whole file: the head, then the copy.
  std::size_t size() const { return size_; }
  // The status line and headers at the start of the file (ResponseHead of a
  // plain 200 answer, kept open); the copy begins right after.
  const std::string& head() const { return head_; }

 private:
  FileCopy(int fd, std::size_t size, std::string head) : fd_(fd), size_(size), head_(std::move(head)) {}
  int fd_;
  std::size_t size_;
  std::string head_;
};

}  // namespace mc::server
