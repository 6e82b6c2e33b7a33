// The device preference store kept in a file, written atomically.
#include "engine/desktop/file_prefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

#include "engine/core/checksum.h"
#include "engine/core/log.h"
#include "engine/core/text_util.h"

namespace mc {
namespace {

constexpr const char* kHeader = "mergecase-prefs 1";
constexpr std::string_view kHeaderWord = "mergecase-prefs ";
// A preference file is a few kilobytes; anything far beyond is not ours.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

// '%' must be escaped too, or a literal "%41" would read back as "A". The parameter is unsigned so
// that UTF-8 bytes compare above 0x20 instead of as negative numbers.
bool NeedsEscape(unsigned char b) { return b <= 0x20 || b == 0x7F || b == '%'; }

// For example "a b%" becomes "a%20b%25".
void AppendEscaped(std::string& out, std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char b : s) {
    if (NeedsEscape(b)) {
      out += '%';
      out += hex[b >> 4];
      out += hex[b & 15];
    } else {
      out += static_cast<char>(b);
    }
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reverses AppendEscaped; a '%' without two hex digits after it makes the whole field invalid.
std::optional<std::string> Unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // Both digits must lie inside the field: "%4" has size 2, so 0 + 2 >= 2 rejects it, while
    // "%41" passes.
    if (i + 2 >= s.size()) return std::nullopt;
    int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    // Skips the two digits; the loop's own step then moves past the last of them.
    i += 2;
  }
  return out;
}

// Leading zeros are kept, since readers compare this as text. The ninth byte is the terminator.
std::string CrcHex(std::string_view s) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08x", Crc32(s));
  return buf;
}

// Parses one entry line; false when it is damaged.
bool ParseLine(std::string_view line, std::string& key, DevicePrefs::Value& value) {
  auto lastSpace = line.rfind(' ');
  if (lastSpace == std::string_view::npos) return false;
  std::string_view body = line.substr(0, lastSpace);
  // The check covers type, key and value together, so it runs before any field is trusted to be
  // well formed.
  if (line.substr(lastSpace + 1) != CrcHex(body)) return false;
  // body = "<T> <key> <value>", exactly two spaces since fields are escaped.
  if (body.size() < 4 || body[1] != ' ') return false;
  char type = body[0];
  std::string_view rest = body.substr(2);
  auto mid = rest.find(' ');
  // One more space means an extra field, because a space inside a key or value would have been
  // written as %20.
  if (mid == std::string_view::npos || rest.find(' ', mid + 1) != std::string_view::npos)
    return false;
  auto k = Unescape(rest.substr(0, mid));
  std::string_view raw = rest.substr(mid + 1);
  if (!k) return false;
  if (type == 'I') {
    auto v = text::ParseInt(raw);
    if (!v) return false;
    value = DevicePrefs::Value{true, *v, {}};
  } else if (type == 'S') {
    auto v = Unescape(raw);
    if (!v) return false;
    value = DevicePrefs::Value{false, 0, std::move(*v)};
  } else {
    return false;
  }
  // Reached only when every check passed, so a failed parse leaves both key and value as the
  // caller had them.
  key = std::move(*k);
  return true;
}

// write may take only part of the data, so the loop goes on from `done`. On failure errno is left
// for the caller's message.
bool WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      // A signal interrupted the call before anything was written; the same range is tried again.
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

FilePrefs::FilePrefs(std::string folder) : folder_(std::move(folder)) {
  // Without this an empty folder would make the path "/prefs.dat", at the root of the file system.
  if (folder_.empty()) folder_ = ".";
  path_ = folder_ + "/" + kFileName;
  tempPath_ = folder_ + "/" + kTempName;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) Log::Error("Prefs: cannot create folder " + folder_ + ": " + ec.message());
  // A temp file is only ever a write that did not finish; the real file is intact.
  std::filesystem::remove(tempPath_, ec);
  Load();
}

// A failure here is only logged, and the pending changes go with the object.
FilePrefs::~FilePrefs() { Flush(); }

// The map is sorted, so equal contents give equal text. An empty map still gets a header and an "E
// 0" line, which lets Parse tell an empty store from a cut file.
std::string FilePrefs::Serialise(const std::map<std::string, Value>& values) {
  std::string out = kHeader;
  out += '\n';
  std::string line;
  for (const auto& [key, v] : values) {
    line.clear();
    line += v.isInt ? "I " : "S ";
    AppendEscaped(line, key);
    line += ' ';
    if (v.isInt) {
      line += std::to_string(v.i);
    } else {
      AppendEscaped(line, v.s);
    }
    out += line;
    out += ' ';
    out += CrcHex(line);
    out += '\n';
  }
  // The end line comes last, so a cut anywhere loses it.
  line = "E " + std::to_string(values.size());
  out += line;
  out += ' ';
  out += CrcHex(line);
  out += '\n';
  return out;
}

namespace {
// The count of entries of an intact end line, or none.
std::optional<long long> EndCount(std::string_view line) {
  if (line.size() < 4 || line[0] != 'E' || line[1] != ' ') return std::nullopt;
  const auto lastSpace = line.rfind(' ');
  // Position 1 is the space after 'E' itself and position 2 would mean an empty count, so the
  // checksum's space must come later.
  if (lastSpace <= 2) return std::nullopt;
  const std::string_view body = line.substr(0, lastSpace);
  if (line.substr(lastSpace + 1) != CrcHex(body)) return std::nullopt;
  auto n = text::ParseInt64(body.substr(2));
  if (!n || *n < 0) return std::nullopt;
  return n;
}
}  // namespace

int FilePrefs::Parse(const std::string& text, std::map<std::string, Value>& out, bool* complete) {
  int skipped = 0;
  long long entries = 0;
  std::optional<long long> declared;
  std::size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    // A last line without its "\n" was cut short: its check decides.
    std::string_view line(text.data() + pos, (end == std::string::npos ? text.size() : end) - pos);
    pos = end == std::string::npos ? text.size() : end + 1;
    // A file converted to CRLF line ends: no field ever holds a raw "\r",
    // so one before the "\n" is only the conversion's.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      first = false;
      if (line == kHeader) continue;
    }
    if (line.empty()) continue;
    if (auto n = EndCount(line)) {
      declared = n;
      continue;
    }
    std::string key;
    Value v;
    if (ParseLine(line, key, v)) {
      out[std::move(key)] = std::move(v);
      ++entries;
    } else {
      ++skipped;
    }
  }
  if (complete) *complete = skipped == 0 && declared && *declared == entries;
  return skipped;
}

std::string FilePrefs::Refusal(const std::string& text) {
  std::string_view first(text.data(), std::min(text.find('\n'), text.size()));
  if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
  if (first.substr(0, kHeaderWord.size()) != kHeaderWord) return {};
  const std::string_view version = first.substr(kHeaderWord.size());
  if (version == "1" || version.empty()) return {};
  // A header that names a version (digits and points) was written by another
  // release of the game, whose lines may mean something else: not read. A
  // header that names none is a damaged one, and the intact lines are read.
  for (char c : version)
    if (!(c >= '0' && c <= '9') && c != '.') return {};
  return "it names version " + std::string(version) + " of the store's format, and this game reads version 1";
}

void FilePrefs::Load() {
  std::error_code ec;
  if (!std::filesystem::exists(path_, ec)) return;
  auto size = std::filesystem::file_size(path_, ec);
  if (ec) return SetAside("its size cannot be read (" + ec.message() + ")");
  if (size > kMaxFileBytes) return SetAside("it is far too large");
  std::ifstream in(path_, std::ios::binary);
  if (!in) return SetAside(std::string("it cannot be opened (") + std::strerror(errno) + ")");
  std::ostringstream buf;
  buf << in.rdbuf();
  if (in.bad()) return SetAside("reading it failed");
  std::string text = buf.str();
  if (std::string why = Refusal(text); !why.empty()) return SetAside(why);
  if (text.compare(0, std::strlen(kHeader), kHeader) != 0 && !text.empty())
    Log::Warn("Prefs: " + path_ + " has no header; reading what is intact");
  bool complete = false;
  skipped_ = Parse(text, values_, &complete);
  if (skipped_ > 0 && values_.empty())
    return SetAside("not one of its " + std::to_string(skipped_) + " lines is intact");
  lost_ = !complete;
  if (skipped_ > 0) {
    Log::Warn("Prefs: skipped " + std::to_string(skipped_) + " damaged lines in " + path_ +
              ", loaded " + std::to_string(values_.size()) + " keys");
  } else if (lost_) {
    Log::Warn("Prefs: " + path_ + " does not end with its end line (cut short, or written " +
              "before the store had one); loaded " + std::to_string(values_.size()) + " keys");
  }
}

void FilePrefs::SetAside(const std::string& why) {
  values_.clear();
  lost_ = true;
  std::error_code ec;
  for (int n = 1; n < 1000; ++n) {
    const std::string aside = path_ + ".unreadable-" + std::to_string(n);
    // rename would replace an existing file, so taken names are passed over to keep earlier
    // copies.
    if (std::filesystem::exists(aside, ec)) continue;
    std::filesystem::rename(path_, aside, ec);
    if (!ec) {
      setAside_ = aside;
      Log::Error("Prefs: " + path_ + " cannot be read: " + why + "; kept as " + aside +
                 ", starting with an empty store");
      return;
    }
    break;
  }
  // Reached after a failed rename or when all 999 names are taken; in the second case `ec` holds
  // no error to print. From here on changes live in memory only.
  readOnly_ = true;
  Log::Error("Prefs: " + path_ + " cannot be read: " + why + ", and it cannot be moved aside" +
             (ec ? " (" + ec.message() + ")" : std::string()) +
             "; starting with an empty store that is never written over it");
}

// A key that holds a string counts as absent and gives `def`.
int FilePrefs::GetInt(const std::string& key, int def) const {
  auto it = values_.find(key);
  return it != values_.end() && it->second.isInt ? it->second.i : def;
}

void FilePrefs::SetInt(const std::string& key, int value) {
  auto it = values_.find(key);
  // Storing the same value again leaves dirty_ alone, which spares a rewrite of the whole file.
  if (it != values_.end() && it->second.isInt && it->second.i == value) return;
  values_[key] = Value{true, value, {}};
  dirty_ = true;
}

std::string FilePrefs::GetString(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  return it != values_.end() && !it->second.isInt ? it->second.s : def;
}

// Points into the map without copying. The pointer lasts until the key is erased, and a later
// SetString on that key changes the text behind it.
const std::string* FilePrefs::FindString(const std::string& key) const {
  auto it = values_.find(key);
  return it != values_.end() && !it->second.isInt ? &it->second.s : nullptr;
}

void FilePrefs::SetString(const std::string& key, const std::string& value) {
  auto it = values_.find(key);
  if (it != values_.end() && !it->second.isInt && it->second.s == value) return;
  // Reuses the entry already found, whatever its type; only a new key needs a second lookup.
  Value& v = it != values_.end() ? it->second : values_[key];
  v.isInt = false;
  v.i = 0;
  v.s.assign(value);  // into the buffer already there
  dirty_ = true;
}

bool FilePrefs::HasKey(const std::string& key) const { return values_.count(key) > 0; }

void FilePrefs::DeleteKey(const std::string& key) {
  if (values_.erase(key)) dirty_ = true;
}

void FilePrefs::DeleteAll() {
  values_.clear();
  // Always rewritten: the file may still hold lines that could not be read.
  dirty_ = true;
}

std::vector<std::pair<std::string, DevicePrefs::Value>> FilePrefs::All() const {
  return {values_.begin(), values_.end()};
}

bool FilePrefs::KeepDamagedCopy() {
  if (!lost_ || !setAside_.empty() || !damagedCopy_.empty()) return true;
  std::error_code ec;
  if (!std::filesystem::exists(path_, ec)) return true;
  auto refuse = [&](const std::string& why) {
    if (!copyFailing_)
      Log::Error("Prefs: " + path_ + " was damaged and cannot be copied aside (" + why +
                 "); it is not written over until it can be");
    copyFailing_ = true;
    return false;
  };
  std::ifstream in(path_, std::ios::binary);
  if (!in) return refuse(std::string("it cannot be opened: ") + std::strerror(errno));
  std::ostringstream buf;
  buf << in.rdbuf();
  if (in.bad()) return refuse("reading it failed");
  for (int n = 1; n < 1000; ++n) {
    const std::string aside = path_ + ".damaged-" + std::to_string(n);
    // O_EXCL: an earlier copy is never replaced.
    int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return refuse(std::strerror(errno));
    // On disk before the rename that replaces the original can be.
    const bool ok = WriteAll(fd, buf.str()) && ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    if (!ok) {
      ::unlink(aside.c_str());
      return refuse(std::strerror(saved));
    }
    damagedCopy_ = aside;
    copyFailing_ = false;
    Log::Warn("Prefs: " + path_ + " was damaged; kept as it was in " + aside + " before writing it again");
    return true;
  }
  return refuse("no free name");
}

void FilePrefs::Flush() {
  if (!dirty_ || readOnly_) return;
  if (!KeepDamagedCopy()) return;
  if (WriteFile(Serialise(values_))) {
    dirty_ = false;
    if (failing_) Log::Info("Prefs: " + path_ + " written again");
    failing_ = false;
  }
}

bool FilePrefs::WriteFile(const std::string& text) {
  // errno is read for the log before unlink can change it. Only the first failure of a streak is
  // logged.
  auto fail = [&](const char* step) {
    if (!failing_)
      Log::Error(std::string("Prefs: ") + step + " " + tempPath_ + " failed: " +
                 std::strerror(errno));
    failing_ = true;
    ::unlink(tempPath_.c_str());
    return false;
  };
  int fd = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail("open");
  // The data must reach the disk before the rename, or a power cut could leave the real name on an
  // incomplete file.
  bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
  // close may overwrite errno, so the write's own error is kept for the message.
  int saved = errno;
  if (::close(fd) != 0 && ok) return fail("close");
  errno = saved;
  if (!ok) return fail("write");
  // Replaces the old file in one step, which works because both names are in the same folder.
  if (::rename(tempPath_.c_str(), path_.c_str()) != 0) return fail("rename");
  // The rename itself is only durable once the folder's entry is on disk.
  int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Best effort: a folder that cannot be opened or synced does not turn the write into a failure.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace mc
