// The store's mirror ("key~value|" pieces) and the cloud copy ("2.0" lines,
// or the mirror's older form) as the game reads them from the device store
// and from the save server: any text reads as entries the game can carry,
// and a cloud copy built from them reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/device/headless.h"
#include "game/services/backend.h"

namespace {

void Check(const mc::OrderedMap& entries) {
  // What the game would upload of these entries reads back as they are (a
  // copy never carries the server's "ForceReload" back, and an empty value
  // is lost in either form, as the store's mirror loses it).
  mc::OrderedMap carried;
  for (const auto& [key, held] : entries)
    if (key != "ForceReload" && !held.empty() && mc::Backend::CloudCarries(key, held)) carried.Set(key, held);
  const mc::OrderedMap back = mc::Backend::ReadCloudCopy(mc::Backend::BuildCloudCopy(carried));
  if (back.size() != carried.size()) std::abort();
  for (const auto& [key, held] : carried) {
    const std::string* got = back.Find(key);
    if (!got || *got != held) std::abort();
  }
  for (const auto& [key, held] : entries) (void)mc::Backend::CloudInt(held);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static mc::Platform platform = [] {
    mc::Platform p;
    p.FillHeadless();
    return p;
  }();
  mc::Platform::Set(&platform);
  mc::Log::SetEcho(false);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const mc::OrderedMap mirror = mc::Backend::GetPlayerPrefsFromString(text);
  // The mirror's own form round-trips too.
  const mc::OrderedMap again = mc::Backend::GetPlayerPrefsFromString(mc::Backend::SerializePlayerPrefs(mirror));
  if (again.size() != mirror.size()) std::abort();
  Check(mirror);
  Check(mc::Backend::ReadCloudCopy(text));
  mc::Log::ClearCaptured();
  return 0;
}
