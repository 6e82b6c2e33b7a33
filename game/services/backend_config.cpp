// Backend: the configuration text, its download and the AB tests.
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/text_util.h"
#include "engine/device/platform.h"
#include "game/common/links.h"
#include "game/services/backend.h"
#include "game/services/game_version.h"
#include "game/services/web_wait.h"

namespace mc {
namespace {

// Turns configuration text into key and value entries, copies the known ones into Backend's static
// settings and draws AB test groups. LoadConfig applies the cached text first, then downloads; a
// reply with entries replaces the cache and goes through the same reload. The test list comes from
// that configuration, while a stored group can in turn select configuration lines, so the text is
// parsed again once groups are drawn. Lookups read remoteConfig and fall back to the caller's
// default.
constexpr const char* kConfigCacheKey = "LastLoadedConfig";

// Reaches the device store directly, so a write through it skips the mirror that
// Backend::SetString keeps.
DevicePrefs& Prefs() { return *Platform::Get().prefs; }

struct IntSetting { const char* name; int* value; };
struct BoolSetting { const char* name; bool* value; };

// The statics that follow every applied configuration.
const IntSetting kIntSettings[] = {
    {"EnergyPrice", &Backend::EnergyPrice},
    {"EnergyPriceIncrease", &Backend::EnergyPriceIncrease},
    {"EnergyPriceMax", &Backend::EnergyPriceMax},
    {"AdOrder", &Backend::AdOrder},
    {"AdDelayDay1", &Backend::AdDelayDay1},
    {"AdDelayDay2", &Backend::AdDelayDay2},
    {"AdDelayDay3", &Backend::AdDelayDay3},
    {"ReviewOrder", &Backend::ReviewOrder},
    {"EventsShow", &Backend::EventsShow},
    {"ShopEnergyItemPrice", &Backend::ShopEnergyItemPrice},
    {"ShopItemPrice", &Backend::ShopItemPrice},
    {"ShopEnergyItemCount", &Backend::ShopEnergyItemCount},
    {"ShopItemCount", &Backend::ShopItemCount},
    {"DuplicaterGeneratorPrice", &Backend::DuplicaterGeneratorPrice},
    {"DuplicaterItemPrice", &Backend::DuplicaterItemPrice},
    {"UnlockCellPrice", &Backend::UnlockCellPrice},
    {"BubbleAd", &Backend::BubbleAd},
    {"BubbleAdLvl", &Backend::BubbleAdLvl},
    {"BubbleAdCardChance", &Backend::BubbleAdCardChance},
    {"FirstAd", &Backend::FirstAd},
    {"ChestPrice", &Backend::ChestPrice},
    {"CollectableLevelupFactor", &Backend::CollectableLevelupFactor},
    {"LegendaryLevelupFactor", &Backend::LegendaryLevelupFactor},
};

const BoolSetting kBoolSettings[] = {
    {"DisableDeveloperMode", &Backend::DisableDeveloperMode},
    {"CheckTimeOnPause", &Backend::CheckTimeOnPause},
    {"DisableGeneratorSell", &Backend::DisableGeneratorSell},
    {"ShowAdWhenEndRenovation", &Backend::ShowAdWhenEndRenovation},
    {"DisableVibrateOnMergeAndroid", &Backend::DisableVibrateOnMergeAndroid},
    {"DisableVibrateOnSpawnAndroid", &Backend::DisableVibrateOnSpawnAndroid},
};

// The class defaults, taken before anything can change the statics (they
// are constant-initialised, so this dynamic initialiser sees them).
template <typename Setting>
auto SnapshotDefaults(const Setting* begin, const Setting* end) {
  std::vector<std::remove_pointer_t<decltype(begin->value)>> out;
  for (auto* s = begin; s != end; ++s) out.push_back(*s->value);
  return out;
}
// Entry i holds the default of row i of the table; ResetProcessState relies on this shared order.
const auto kIntDefaults = SnapshotDefaults(std::begin(kIntSettings), std::end(kIntSettings));
const auto kBoolDefaults = SnapshotDefaults(std::begin(kBoolSettings), std::end(kBoolSettings));

// The line with its version or test-group selector applied; a selector that
// does not match leaves the line whole.
std::string SelectLine(const std::string& line, const std::string& version,
                       const std::string& versionBuild) {
  // An unmatched selector stays part of the key: "1.3:EnergyPrice=20" on version 1.4 is stored
  // under "1.3:EnergyPrice", which the lookup of "EnergyPrice" does not find.
  if (line.find(':') == std::string::npos) return line;
  auto pieces = text::Split(line, ':');
  if (pieces.size() < 2) return line;
  // With version 1.4 and build 12, both "1.4:" and "1.4.12:" select the line.
  if (pieces[0] == version || pieces[0] == versionBuild) return pieces[1];
  auto group = text::Split(pieces[0], ',');
  // A selector such as "PriceTest,A" matches when the device store holds "A" under the key
  // "PriceTest".
  if (group.size() == 2 && Prefs().HasKey(group[0]) && Prefs().GetString(group[0], "") == group[1])
    return pieces[1];
  return line;
}

}  // namespace

// Reads configuration lines; with `wholeValue` (the cloud copy) a value is
// the whole rest of its line after the key's "=".
OrderedMap ReadConfigLines(std::string_view textIn, bool wholeValue) {
  OrderedMap out;
  // Spaces go everywhere, inside values too, so "Key = a b" reads as "Key=ab".
  const std::string all = text::RemoveAll(textIn, ' ');
  const std::string version = Platform::Get().device->AppVersion();
  const std::string versionBuild = version + "." + GameVersion::BuildNumber();
  const bool developer = Prefs().GetInt("DeveloperMode", 0) == 1;
  for (const auto& raw : text::Split(all, '\n')) {
    const std::string line = SelectLine(raw, version, versionBuild);
    // The first selected line with "#" ends the reading for ordinary players; in developer mode
    // the lines after it are read as well and can add settings.
    if (line.find('#') != std::string::npos) {
      if (!developer) break;
      Log::Info("Loading developer settings");
    }
    auto parts = text::Split(line, '=');
    // A ";" anywhere before the "=" disables the line, and a line without a value is dropped.
    if (parts.size() < 2 || parts[0].find(';') != std::string::npos) continue;
    std::string value;
    if (wholeValue) {
      // For "Key=a=b" keyEnd is 3, so the value is "a=b"; the other branch would keep just "a".
      const std::size_t keyEnd = line.find_first_not_of('=') + parts[0].size();
      value = text::RemoveAll(std::string_view(line).substr(keyEnd + 1), '\r');
    } else {
      value = text::RemoveAll(text::RemoveAll(parts[1], '\r'), '\n');
    }
    out.Set(parts[0], std::move(value));
  }
  return out;
}

OrderedMap Backend::GetConfigFromString(std::string_view textIn) {
  return ReadConfigLines(textIn, false);
}

// Without a cached text, remoteConfig and the statics stay as they are.
void Backend::ReloadConfigFromPlayerPrefs() {
  if (!Prefs().HasKey(kConfigCacheKey)) return;
  remoteConfig = GetConfigFromString(Prefs().GetString(kConfigCacheKey, ""));
  SetConfigValues();
}

// Each current value is passed as the default, so a missing, empty or unreadable entry leaves the
// static unchanged. A setting dropped from a later configuration therefore keeps its earlier value
// until ResetProcessState.
void Backend::SetConfigValues() {
  for (const auto& s : kIntSettings) {
    const std::string given = LookUpRemoteString(s.name, {});
    if (!given.empty() && !text::ParseInt(given))
      Log::Warn(std::string("Config: ") + s.name + " = \"" + given.substr(0, 40) + "\" is not a whole number; " +
                std::to_string(*s.value) + " stays");
    *s.value = LookUpRemoteInt(s.name, *s.value);
  }
  for (const auto& s : kBoolSettings) *s.value = LookUpRemoteBool(s.name, *s.value);
  // Items already on the board take up their item keys again.
  links::board->ReinitTilesOnBoard();
}

int Backend::LookUpRemoteInt(const std::string& name, int _default) const {
  std::string v = LookUpRemoteString(name, {});
  if (v.empty()) return _default;
  return text::ParseInt(v).value_or(_default);
}

// An empty value counts as missing, which lets the int and bool lookups use an empty string as
// their "not given" sign.
std::string Backend::LookUpRemoteString(const std::string& name, const std::string& _default) const {
  if (!remoteConfig) return _default;
  const std::string* v = remoteConfig->Find(name);
  return v && !v->empty() ? *v : _default;
}

// Any non-empty text without "true" gives false rather than the default: "TRUE" is true, "1" is
// false.
bool Backend::LookUpRemoteBool(const std::string& name, bool _default) const {
  std::string v = LookUpRemoteString(name, {});
  if (v.empty()) return _default;
  return text::Contains(text::ToLower(v), "true");
}

// 0 is also the answer while there is no Backend or no configuration.
std::uint64_t Backend::ConfigRevision() {
  Backend* b = instance.get();
  return b && b->remoteConfig ? b->remoteConfig->revision() : 0;
}

int Backend::RemoteGetInt(const std::string& name, int _default) {
  Backend* b = instance.get();
  return b ? b->LookUpRemoteInt(name, _default) : _default;
}

std::string Backend::RemoteGetString(const std::string& name, const std::string& _default) {
  Backend* b = instance.get();
  return b ? b->LookUpRemoteString(name, _default) : _default;
}

bool Backend::RemoteGetBool(const std::string& name, bool _default) {
  Backend* b = instance.get();
  return b ? b->LookUpRemoteBool(name, _default) : _default;
}

// Failed requests are tried up to three times with no pause between them. If all fail, the cached
// configuration stays in force and the AB tests still start.
Routine Backend::LoadConfig() {
  ReloadConfigFromPlayerPrefs();
  for (int attempt = 1; attempt <= 3; ++attempt) {
    auto req = Platform::Get().web->Get(url() + "getScore.php?name=config");
    auto reply = ReplyOf(req);
    co_await reply;
    if (!req->ok()) {
      Log::Warn("Config download failed (attempt " + std::to_string(attempt) + "): " +
                (req->networkError ? req->error : "HTTP status " + std::to_string(req->status)));
      continue;
    }
    Log::Info("Remote config loaded.");
    // Parsed here just to see whether it has entries, so an empty reply cannot overwrite the
    // cached text; it is not retried either.
    if (GetConfigFromString(req->text).empty()) {
      Log::Info("No config file");
    } else {
      // The cache must be written before the reload, which reads the text back from it.
      Prefs().SetString(kConfigCacheKey, req->text);
      ReloadConfigFromPlayerPrefs();
    }
    break;
  }
  // The groups are drawn from the freshest test list there is.
  if (!abTestsStarted_) {
    // Later LoadConfig calls skip the draw; InitABTests does not look at this flag.
    abTestsStarted_ = true;
    StartABTests();
  }
}

void Backend::InitABTests() {
  if (Backend* b = instance.get()) b->StartABTests();
}

void Backend::StartABTests() {
  for (const auto& name : text::Split(LookUpRemoteString("ABTests", ""), ',')) {
    // A group once stored is kept, so repeated calls never move a player to another group.
    if (HasKey(name)) {
      Log::Info("Existing AB test: " + name + ", player group: " + GetString(name, ""));
      continue;
    }
    // A draw of 50 or more gives "A", a lower one "B".
    const std::string group = Random::Range(0, 100) >= 50 ? "A" : "B";
    SetString(name, group);
    Log::Info("Starting AB test: " + name + ", player group: " + group);
  }
  // Lines selected by a group drawn just now were left unmatched by the earlier parse; this one
  // applies them.
  ReloadConfigFromPlayerPrefs();
}

// Drops the mirror object and puts the statics back to their start values, but leaves the device
// store and its cached configuration alone.
void Backend::ResetProcessState() {
  playerPrefs.reset();
  storeRepaired_ = false;
  for (std::size_t i = 0; i < std::size(kIntSettings); ++i) *kIntSettings[i].value = kIntDefaults[i];
  for (std::size_t i = 0; i < std::size(kBoolSettings); ++i)
    *kBoolSettings[i].value = kBoolDefaults[i];
  hasReloaded = false;
  startScene = true;
}

}  // namespace mc
