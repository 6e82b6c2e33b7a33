// config_file.cpp - configuration text cached by file stamp.
#include "server/config_file.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace mc::server {

ConfigFile::ConfigFile(std::string path, LogSink log)
    : path_(std::move(path)), log_(std::move(log)), text_(std::make_shared<const std::string>()) {}

ConfigFile::Stamp ConfigFile::Probe() const {
  Stamp stamp;
  struct stat info {};
  if (path_.empty() || ::stat(path_.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return stamp;
  stamp.exists = true;
  stamp.mtimeNs = info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
  // ctime and inode catch editors that replace the file by renaming a copy
  // whose mtime happens to match.
  stamp.ctimeNs = info.st_ctim.tv_sec * 1000000000LL + info.st_ctim.tv_nsec;
  stamp.inode = info.st_ino;
  stamp.size = info.st_size;
  return stamp;
}

std::shared_ptr<const std::string> ConfigFile::Text() {
  Stamp stamp = Probe();
  std::lock_guard lock(mutex_);
  if (!loaded_ || !(stamp == stamp_)) Reload(stamp);
  return text_;
}

void ConfigFile::Reload(const Stamp& stamp) {
  loaded_ = true;
  stamp_ = stamp;
  std::string text;
  bool read = false;
  if (stamp.exists) {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    read = static_cast<bool>(in) || in.eof();
    if (read) text = buffer.str();
  }
  if (!read) {
    // Logged once until the file comes back, not on every request.
    if (!missingLogged_) {
      EmitLog(log_, "config: cannot read " + (path_.empty() ? std::string("(no file set)") : path_) +
                        "; serving an empty configuration");
    }
    missingLogged_ = true;
    stamp_.exists = false;
  } else {
    missingLogged_ = false;
    EmitLog(log_, "config: loaded " + path_ + " (" + std::to_string(text.size()) + " bytes)");
  }
  text_ = std::make_shared<const std::string>(std::move(text));
}

}  // namespace mc::server
