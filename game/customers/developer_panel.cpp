// Developer panel.
#include "game/customers/developer_panel.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "game/adverts/ad_manager.h"
#include "game/board/game_field.h"
#include "game/ui/screen_util.h"
#include "game/customers/customers.h"
#include "game/customers/new_level.h"
#include "game/services/stored_time.h"
#include "game/services/backend.h"

namespace mc {
namespace {
// Toggles the hidden panel and carries out its buttons: adding currency, placing items, storing
// keys, opening the next location, starting events and showing adverts. OpenerPressed counts
// presses and wires the buttons whenever it toggles the panel. The actions then read the typed
// fields at the moment of the press and work on the board that Field finds, or directly on the
// Backend store.
int TypedInt(const Ref<InputField>& field) {
  if (!field || field->text.empty()) return 0;
  auto v = text::ParseInt(field->text);
  if (!v) Log::Warn("Developer panel: '" + field->text + "' is not a number");
  return v.value_or(0);
}

// Zero writes nothing, so an empty or unreadable field leaves its key untouched; a negative amount
// subtracts.
void AddTo(const std::string& key, int amount) {
  if (amount != 0) Backend::SetInt(key, Backend::GetInt(key, 0) + amount);
}
}  // namespace

void DeveloperPanel::RemapRefs(const RefRemapper& r) {
  r(gems); r(stars); r(exp); r(item); r(addGemsStars); r(addItem); r(levels); r(activateEvents);
  r(showInt); r(showReward); r(verboseLogs); r(disableDeveloperMode); r(window); r(board);
}

// The panel's own board wins, then the window's, then the global one. The result can still be
// null, so callers test it.
GameField* DeveloperPanel::Field() const {
  if (board) return board.get();
  if (window && window->board) return window->board.get();
  return GameField::instance.get();
}

void DeveloperPanel::OpenerPressed() {
  if (Backend::DisableDeveloperMode) return;
  // Four presses only count. The fifth resets the counter and toggles, so closing the panel takes
  // five more.
  if (++presses_ < kPressesToToggle) return;
  presses_ = 0;
  WireButtons();
  gameObject()->SetActive(!gameObject()->activeSelf());
  Backend::SetInt("DeveloperMode", 1);
}

void DeveloperPanel::WireButtons() {
  Wire(addGemsStars, [this] { AddGemsStars(); });
  Wire(addItem, [this] { AddItem(); });
  Wire(levels, [this] { Levels(); });
  Wire(activateEvents, [this] { ActivateEvents(); });
  Wire(showInt, [this] { ShowInt(); });
  Wire(showReward, [this] { ShowReward(); });
  Wire(verboseLogs, [this] { VerboseLogs(); });
  Wire(disableDeveloperMode, [this] { DisableDeveloperMode(); });
}

void DeveloperPanel::AddGemsStars() {
  GameField* f = Field();
  // Without a board the prefix is empty and stars and experience go to the unprefixed keys. Gems
  // never take a prefix, as all boards share them.
  const std::string bp = f ? f->boardPrefix : "";
  AddTo("Gems", TypedInt(gems));
  AddTo(bp + "Coins", TypedInt(stars));
  AddTo(bp + "Exp", TypedInt(exp));
}

bool DeveloperPanel::SetDeveloperKey(const std::string& textIn) {
  // Exactly one colon is required, so the split is unambiguous: "a:1" stores "1" under "a", while
  // "a:b:1" is refused.
  if (std::count(textIn.begin(), textIn.end(), ':') != 1) {
    Log::Warn("Developer key refused: '" + textIn + "' must be one key, ':' and one value");
    return false;
  }
  auto parts = text::Split(textIn, ':');
  if (parts.size() != 2) return false;
  const std::string& key = parts[0];
  const std::string& value = parts[1];
  constexpr std::string_view kBreaks = "~|\r\n";
  if (key.find_first_of(kBreaks) != std::string::npos ||
      value.find_first_of(kBreaks) != std::string::npos || !Backend::Mirrorable(key, value)) {
    Log::Warn("Developer key refused: '" + key + "' cannot be stored safely");
    return false;
  }
  Log::Info("Setting " + key + " to " + value);
  Backend::SetString(key, value);
  return true;
}

void DeveloperPanel::AddItem() {
  const std::string typed = item ? item->text : "";
  GameField* f = Field();
  if (typed.empty()) return;
  // A tile's name is tried first, then the two command words, then a key and value pair. Text that
  // fits none of them is ignored.
  if (f && f->FindTile(typed)) {
    f->AddItem(typed, false);
  } else if (typed == "reset") {
    if (Customers* c = f ? f->GetComponent<Customers>() : nullptr) {
      c->ResetCustomers();
    } else {
      Log::Info("Developer panel: no customers to reset");
    }
  } else if (typed == "push") {
    if (!f || !f->screen->PushEventNotification()) Log::Info("Developer panel: no events");
  } else if (typed.find(':') != std::string::npos) {
    SetDeveloperKey(typed);
  }
}

void DeveloperPanel::Levels() {
  GameField* f = Field();
  int count = f ? static_cast<int>(f->locations.size()) : 0;
  // Location counts from 0, so with three locations a stored 2 is the last and nothing opens.
  // Without a board the limit becomes -1, which also ends here.
  if (Backend::GetInt("Location", 0) >= count - 1) return;
  if (!f || !f->screen->OpenNewLocation()) Log::Info("Developer panel: no new-location window");
}

void DeveloperPanel::ActivateEvents() {
  int k = Backend::GetInt("EventActiveStartId", 0);
  Backend::SetInt("EventActiveStartId", k + 1);
  DateTime start = Backend::currentTime();
  // Presses alternate: an even counter starts the event now, an odd one three days ago. From 0,
  // the first press stores the present time and the second a time three days back.
  if (k % 2 != 0) start = start.AddDays(-3);
  WriteStoredTime("EventActiveStart", start);
}

void DeveloperPanel::ShowInt() { AdManager::ShowAd("video", nullptr); }
void DeveloperPanel::ShowReward() { AdManager::ShowAd("rewardedVideo", nullptr); }
void DeveloperPanel::VerboseLogs() { Backend::SetInt("MaxVerboseLogs", 1); }

void DeveloperPanel::DisableDeveloperMode() {
  if (window) window->CloseWindow();
  // The start time that ActivateEvents stored goes together with the mode.
  Backend::DeleteKey("EventActiveStart");
  Backend::DeleteKey("DeveloperMode");
}

}  // namespace mc
