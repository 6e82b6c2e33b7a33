// The update-first start-up window.
#include "game/services/new_version.h"

#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "engine/device/platform.h"

namespace mc {
namespace {
// Compares the running version with the minimum and, if it is older, shows a window whose button
// opens the store page and quits the game. Check makes the decision, Show attaches the button once
// and activates the object, and OnUpdate does the rest. The store address is one setting shared by
// the whole process.
std::string& StoreUrlSetting() {
  static std::string address = "https://store.example.invalid/apps/mergecase";
  return address;
}
}  // namespace

void NewVersion::SetStoreUrl(const std::string& address) { StoreUrlSetting() = address; }
const std::string& NewVersion::storeUrl() { return StoreUrlSetting(); }

void NewVersion::GoToStore() { Platform::Get().device->OpenURL(storeUrl()); }

bool NewVersion::VersionLess(const std::string& a, const std::string& b) {
  auto pa = text::Split(a, '.');
  auto pb = text::Split(b, '.');
  for (std::size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
    // Parts compare as numbers: "1.4" is older than "1.10.2" because 4 < 10. A missing or
    // unreadable part counts as 0, so "1.4" equals "1.4.0".
    const int x = i < pa.size() ? text::ParseInt(pa[i]).value_or(0) : 0;
    const int y = i < pb.size() ? text::ParseInt(pb[i]).value_or(0) : 0;
    if (x != y) return x < y;
  }
  return false;
}

void NewVersion::Awake() {
  instance = this;
  gameObject()->SetActive(false);
}

void NewVersion::Check() {
  if (minimumVersion.empty()) return;
  if (VersionLess(Platform::Get().device->AppVersion(), minimumVersion)) Show();
}

void NewVersion::Bind() {
  if (bound_ || !updateButton) return;
  bound_ = true;
  updateButton->AddListener([this] { OnUpdate(); });
}

void NewVersion::Show() {
  Bind();
  gameObject()->SetActive(true);
}

bool NewVersion::shown() const { return gameObject()->activeSelf(); }

void NewVersion::OnUpdate() {
  Log::Info("Opening the store page for an update");
  GoToStore();
  Platform::Get().device->Quit();
}

}  // namespace mc
