// The store file (prefs.dat) as the game reads it at start: whatever bytes
// it holds, reading never fails hard, keeps only entries whose check holds,
// and what it kept is written and read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "engine/core/log.h"
#include "engine/desktop/file_prefs.h"

using mc::DevicePrefs;
using mc::FilePrefs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mc::Log::SetEcho(false);
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!FilePrefs::Refusal(text).empty()) return 0;  // another version: never read
  std::map<std::string, DevicePrefs::Value> read;
  bool complete = false;
  FilePrefs::Parse(text, read, &complete);
  // Written again, the entries come back whole, and the file is complete.
  const std::string again = FilePrefs::Serialise(read);
  std::map<std::string, DevicePrefs::Value> back;
  bool whole = false;
  if (FilePrefs::Parse(again, back, &whole) != 0 || !whole || back.size() != read.size()) std::abort();
  for (const auto& [key, v] : read) {
    const auto it = back.find(key);
    if (it == back.end() || it->second.isInt != v.isInt || it->second.i != v.i || it->second.s != v.s) std::abort();
  }
  mc::Log::ClearCaptured();
  return 0;
}
