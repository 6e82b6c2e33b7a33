// Backend: the key-value store and its mirror.
//
// Every write goes to the device store and, when the key and value can be
// carried, to the mirror, whose serialised form is kept under the device
// string "PlayerPrefs" and uploaded by the cloud save.
#include <cstring>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "engine/device/platform.h"
#include "game/services/backend.h"

namespace mc {
namespace {

constexpr const char* kPrefsKey = "PlayerPrefs";
constexpr const char* kConfigCacheKey = "LastLoadedConfig";
// Characters that would end a key or value early in the serialised mirror
// ("~", "|") or in a line of the cloud copy (line breaks).
constexpr std::string_view kBreaksMirror = "~|\r\n";

DevicePrefs& Prefs() { return *Platform::Get().prefs; }

// An integer as the mirror holds it: "!" and its decimal digits.
std::string HeldInt(int v) {
  std::string held(1, '!');
  held += std::to_string(v);
  return held;
}

}  // namespace

bool Backend::StoreKey(const std::string& key) { return key == kPrefsKey || key == kConfigCacheKey; }

namespace {
// Whether `s` holds any of the characters that break the mirror. One
// memchr pass per character: a board text is a few kilobytes and is
// checked on every save, and find_first_of would test it byte by byte.
bool BreaksMirror(std::string_view s) {
  for (char c : kBreaksMirror)
    if (std::memchr(s.data(), c, s.size())) return true;
  return false;
}
}  // namespace

bool Backend::Mirrorable(const std::string& key, const std::string& value) {
  if (key.empty() || StoreKey(key)) return false;
  // A key with "=" would split differently in a cloud line.
  if (BreaksMirror(key) || key.find('=') != std::string::npos) return false;
  return !BreaksMirror(value);
}

int Backend::GetInt(const std::string& key, int defaultValue) {
  return Prefs().GetInt(key, defaultValue);
}

std::string Backend::GetString(const std::string& key, const std::string& defaultValue) {
  return Prefs().GetString(key, defaultValue);
}

const std::string* Backend::FindString(const std::string& key) { return Prefs().FindString(key); }

bool Backend::HasKey(const std::string& key) { return Prefs().HasKey(key); }

void Backend::MirrorSet(const std::string& key, std::string held, bool mirrorable) {
  if (mirrorable) {
    playerPrefs->Set(key, std::move(held));
    SavePlayerPrefs();
    return;
  }
  if (!StoreKey(key))
    Log::Warn("Store key " + key + " kept on the device only: its key or value cannot be mirrored");
  // A stale mirrored value must not be uploaded or restored later.
  if (playerPrefs->Erase(key)) SavePlayerPrefs();
}

void Backend::SetInt(const std::string& key, int val) {
  if (key == kPrefsKey) {
    Log::Warn("SetInt: \"PlayerPrefs\" is written by the store itself; ignored");
    return;
  }
  InitPlayerPrefs();
  MirrorSet(key, HeldInt(val), Mirrorable(key, {}));
  Prefs().SetInt(key, val);
}

void Backend::SetString(const std::string& key, const std::string& val) {
  if (key == kPrefsKey) {
    Log::Warn("SetString: \"PlayerPrefs\" is written by the store itself; ignored");
    return;
  }
  InitPlayerPrefs();
  MirrorSet(key, val, Mirrorable(key, val));
  Prefs().SetString(key, val);
}

void Backend::DeleteKey(const std::string& key) {
  if (key == kPrefsKey) {
    Log::Warn("DeleteKey: \"PlayerPrefs\" belongs to the store itself; ignored");
    return;
  }
  InitPlayerPrefs();
  if (playerPrefs->Erase(key)) SavePlayerPrefs();
  Prefs().DeleteKey(key);
}

void Backend::DeleteKeys(const std::string& prefix) {
  InitPlayerPrefs();
  const std::string needle = text::ToLower(prefix);
  std::vector<std::string> doomed;
  for (const auto& [key, held] : *playerPrefs)
    if (text::Contains(text::ToLower(key), needle)) doomed.push_back(key);
  if (doomed.empty()) return;
  // One mirror write for the whole batch: the stored result is the same as
  // deleting the keys one by one.
  for (const auto& key : doomed) {
    playerPrefs->Erase(key);
    Prefs().DeleteKey(key);
  }
  SavePlayerPrefs();
}

namespace {
// Whether the device store holds a game that was played: a board,
// experience, or a chapter's progress.
bool HoldsPlayedGame(const DevicePrefs& device) {
  if (const std::string* board = device.FindString("Board"); board && !board->empty()) return true;
  if (device.GetInt("Exp", 0) > 0 || device.HasKey("CurrentChapter")) return true;
  for (const auto& entry : device.All())
    if (text::StartsWith(entry.first, "chapter")) return true;
  return false;
}
}  // namespace

void Backend::RepairStore() {
  if (storeRepaired_) return;
  storeRepaired_ = true;
  DevicePrefs& device = Prefs();
  // Only a store that was found damaged or cut short can have lost entries.
  if (!device.LostEntries()) return;
  const bool mirrorKept = device.HasKey(kPrefsKey);
  if (mirrorKept) {
    // Entries the device lost (a damaged line is skipped when the file is
    // read) come back from the mirror, "Tutorial" among them: without it the
    // wipe rule would take the whole game.
    int restored = 0;
    for (const auto& [key, held] : GetPlayerPrefsFromString(device.GetString(kPrefsKey, ""))) {
      if (device.HasKey(key)) continue;
      if (auto n = CloudInt(held)) {
        device.SetInt(key, *n);
      } else {
        device.SetString(key, held);
      }
      ++restored;
    }
    if (restored > 0)
      Log::Warn("Store: " + std::to_string(restored) +
                " keys missing from the device store were taken back from its mirror");
  }
  // Both sides lost the tutorial's state, but what is left was played: the
  // tutorial was finished long ago, and a new game would throw that away.
  const bool tutorialTaken = !device.HasKey("Tutorial") && HoldsPlayedGame(device);
  if (tutorialTaken) {
    device.SetInt("Tutorial", -1);
    Log::Warn("Store: the board tutorial's state was lost with the damage, but the store holds a played "
              "game; the tutorial counts as finished");
  }
  if (mirrorKept) {
    if (tutorialTaken) {
      OrderedMap mirror = GetPlayerPrefsFromString(device.GetString(kPrefsKey, ""));
      mirror.Set("Tutorial", HeldInt(-1));
      device.SetString(kPrefsKey, SerializePlayerPrefs(mirror));
    }
    return;
  }
  // The mirror went: it is rebuilt from the device's keys, so that the next
  // upload carries the whole game rather than the few keys written since.
  OrderedMap rebuilt;
  for (const auto& [key, v] : device.All()) {
    if (StoreKey(key) || !Mirrorable(key, v.isInt ? std::string() : v.s)) continue;
    rebuilt.Set(key, v.isInt ? HeldInt(v.i) : v.s);
  }
  if (rebuilt.empty()) return;
  device.SetString(kPrefsKey, SerializePlayerPrefs(rebuilt));
  Log::Warn("Store: the mirror was missing; rebuilt from " + std::to_string(rebuilt.size()) +
            " device keys");
}

bool Backend::WipeRuleApplies() {
  RepairStore();
  DevicePrefs& device = Prefs();
  if (device.GetInt("Tutorial", 0) == -1) return false;
  if (!device.LostEntries()) return true;
  // A damaged store is never taken for a new player's: what is intact stays
  // (the next start of an intact store applies the rule again).
  if (!device.All().empty())
    Log::Warn("Store: the store was found damaged; its intact entries are kept although the board "
              "tutorial is not finished");
  return false;
}

void Backend::WipeUnlessTutorialDone() {
  if (!WipeRuleApplies()) return;
  Prefs().DeleteAll();
  // A wiped store has nothing left to mirror.
  if (playerPrefs) playerPrefs->Clear();
}

bool Backend::InitPlayerPrefs() {
  if (playerPrefs) return true;
  if (WipeRuleApplies()) {
    Prefs().DeleteAll();
    playerPrefs.emplace();
  } else if (Prefs().HasKey(kPrefsKey)) {
    playerPrefs = GetPlayerPrefsFromString(Prefs().GetString(kPrefsKey, ""));
  } else {
    playerPrefs.emplace();
  }
  return true;
}

namespace {
// One pass into a buffer sized up front.
void SerializeInto(const OrderedMap& prefs, std::string& out) {
  out.clear();
  out.reserve(prefs.textSize() + 2 * prefs.size());
  for (const auto& [key, held] : prefs) {
    out += key;
    out += '~';
    out += held;
    out += '|';
  }
}
}  // namespace

void Backend::SavePlayerPrefs() {
  if (!playerPrefs) return;
  if (batchDepth_ > 0) {
    batchPending_ = true;
    return;
  }
  // Every store write rebuilds the text; the buffer is kept between writes
  // so that this costs no allocation once the mirror has its size.
  static std::string text;
  SerializeInto(*playerPrefs, text);
  Prefs().SetString(kPrefsKey, text);
}

std::string Backend::SerializePlayerPrefs(const OrderedMap& prefs) {
  std::string out;
  SerializeInto(prefs, out);
  return out;
}

OrderedMap Backend::GetPlayerPrefsFromString(std::string_view textIn) {
  OrderedMap out;
  for (const auto& piece : text::Split(textIn, '|')) {
    auto parts = text::Split(piece, '~');
    if (parts.size() < 2) continue;
    // The store's own keys never come back as entries.
    if (StoreKey(parts[0])) continue;
    out.Set(parts[0], std::move(parts[1]));
  }
  return out;
}

Backend::Batch::~Batch() {
  if (--batchDepth_ > 0 || !batchPending_) return;
  batchPending_ = false;
  SavePlayerPrefs();
}

void Backend::Save(float delay) {
  Backend* b = instance.get();
  if (!b) return;
  if (delay >= b->saveTimer) b->saveTimer = delay;
}

}  // namespace mc
