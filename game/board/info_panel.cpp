// Item information panel and item actions.
#include "game/board/info_panel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "game/adverts/ad_manager.h"
#include "game/board/game_field.h"
#include "game/board/item_info.h"
#include "game/localisation/localized_string.h"
#include "game/ui/message_box.h"
#include "game/ui/screen_util.h"
#include "game/services/backend.h"

namespace mc {
namespace {
// Fills the information panel for one item and carries out the actions it offers. UpdateInfo
// stores the item in the field's infoTile, works out prices and texts, and shows and wires the
// buttons that apply. The handlers for the shown item read infoTile again when pressed, so they
// act on whatever is current then and return if it is gone. Sell, Undo, Unlock, Skip and a fully
// watched advert end in another UpdateInfo, which brings the panel in line with the changed item.
// Gems are kept in Backend, and SpendGems is the one place here that lowers them.
void WireObject(const Ref<GameObject>& o, std::function<void()> fn) {
  if (o) Wire(o->GetComponent<Button>(), std::move(fn));
}

// A price equal to the balance is accepted and leaves 0; on false the balance is untouched.
bool SpendGems(int price) {
  int gems = Backend::GetInt("Gems", 0);
  if (gems < price) return false;
  Backend::SetInt("Gems", gems - price);
  return true;
}
}  // namespace

// Looks up the component on first use and keeps it; the result can be null, so callers test it.
GameField* InfoPanel::Field() {
  if (!board) board = GetComponent<GameField>();
  return board.get();
}

// Four gems a minute, multiplied before the integer division so that part minutes count: 90 s
// gives 360 / 60 = 6. Below 15 s the division yields 0, which is raised to 1.
int InfoPanel::SkipPrice(int s) { return std::max(1, 4 * s / 60); }

// There is no hour part: 7200 s reads as 120 minutes. Under a minute the bare number is used,
// without Pad2.
std::string InfoPanel::SkipTimeText(int s) {
  if (s >= 60)
    return text::Pad2(s / 60) + Localized("mshort") + " " + text::Pad2(s % 60) + Localized("sshort");
  return std::to_string(s) + Localized("sshort");
}

// Grows linearly with the level, so a level 3 item costs three times the rate; the chain, not the
// item, decides which rate applies.
int InfoPanel::DuplicatePrice(const MergeSequence& chain, int level) {
  return level * (chain.IsEnergy() ? Backend::DuplicaterGeneratorPrice : Backend::DuplicaterItemPrice);
}

// An item with a maxEnergy other than 0 is refused only while DisableGeneratorSell is set.
// UpdateInfo uses the same answer as one condition for the duplicate button.
bool InfoPanel::Sellable(const Tile& item) {
  return (item.maxEnergy == 0 || !Backend::DisableGeneratorSell) && !item.locked && !item.disableSell &&
         !item.InBubble() && item.script.empty();
}

// The sign of the delay is ignored and part seconds are dropped: 12.7 or -12.7 gives 60 - 12 = 48.
// A delay of 75 would give -15 and is held at 0.
int InfoPanel::BubbleSecondsLeft(float delay) {
  int left = 60 - static_cast<int>(std::floor(std::fabs(delay)));
  return std::max(0, std::min(left, 60));
}

// Hides sell but not the other action buttons; UpdateInfo has already hidden those before it calls
// this.
void InfoPanel::Clear(GameField& f) {
  SetShown(f.sell, false);
  SetText(f.infoHeaderCenter, Localized("taptoseeinformation"));
  SetText(f.info, "");
  SetText(f.infoHeader, "");
  SetShown(f.infoButton, false);
  SetShown(f.infoIcon, false);
}

void InfoPanel::UpdateInfo(Tile* item) {
  GameField* fp = Field();
  if (!fp) return;
  GameField& f = *fp;
  // ShowRecharge and ShowBubble set this back to 1, so it stays 0 for an item that is neither
  // charging nor in a bubble.
  f.updateInfo = 0;
  f.infoTile = item;
  for (auto* o : {&f.undo, &f.unlock, &f.skip, &f.watch, &f.duplicate}) SetShown(*o, false);
  // Any refresh ends the undo offer, which is why Sell records its undo data after calling
  // UpdateInfo.
  undoName_.clear();
  if (!item) return Clear(f);
  SetText(f.infoHeaderCenter, "");
  const std::string name = item->name();
  MergeSequence* chain = f.FindSequenceFromTile(name);
  if (!chain) return;
  const int level = chain->LevelOf(name);
  SetShown(f.infoIcon, true);
  ShowPicture(f.infoImage.get(), PictureOf(item));
  const bool sellable = Sellable(*item);
  SetShown(f.sell, sellable);
  SetText(f.sellPrice, "+" + std::to_string(level));
  duplicatePrice_ = DuplicatePrice(*chain, level);
  SetText(f.duplicatePrice, std::to_string(duplicatePrice_));
  SetShown(f.infoButton, true);
  // The cast drops the fraction, so an item with 0.9 s left already counts as ready here.
  const int s = static_cast<int>(item->RemainTime());
  if (s < 1) {
    // Duplicating is stricter than selling: the item must also have an empty container.
    SetShown(f.duplicate, sellable && item->container.empty());
    WireObject(f.duplicate, [this] { Duplicate(); });
    WireObject(f.sell, [this] { Sell(); });
  } else {
    ShowRecharge(f, s);
  }
  SetText(f.infoHeader, Header(*chain, *item, level));
  // Besides building the text, this call shows and wires the unlock button when the item is
  // locked.
  std::string text = Description(*chain, *item, level, s);
  // The bubble text replaces whatever Description returned.
  if (item->InBubble()) {
    text = Localized("destroybubble");
    ShowBubble(f);
  }
  SetText(f.info, text);
  WireChainWindow(f, chain->name, name);
}

// Runs after UpdateInfo has set the sell button, so hiding it here wins. The price is stored
// because Skip charges this shown amount instead of working it out again.
void InfoPanel::ShowRecharge(GameField& f, int s) {
  f.updateInfo = 1;
  SetShown(f.sell, false);
  SetShown(f.skip, true);
  skipPrice_ = SkipPrice(s);
  SetText(f.skipPrice, std::to_string(skipPrice_));
  SetText(f.skipTime, SkipTimeText(s));
  WireObject(f.skip, [this] { Skip(); });
}

void InfoPanel::ShowBubble(GameField& f) {
  SetText(f.watchTimer, std::to_string(BubbleSecondsLeft(f.bubbleAdDelay)) + Localized("sshort"));
  SetShown(f.watch, true);
  // Watch disables this button when it starts an advert, so it has to be enabled again on refresh.
  if (f.watch)
    if (auto* b = f.watch->GetComponent<Button>()) b->interactable = true;
  f.updateInfo = 1;
  WireObject(f.watch, [this] { Watch(); });
}

std::string InfoPanel::Header(const MergeSequence& chain, const Tile& item, int level) const {
  std::string h = Localized(chain.name);
  if (item.InBubble()) h += Localized("inbubble");
  h += ". ";
  // The number belongs to the second choice alone: below the top level the text ends in "level"
  // and the number, at the top in "maxlevel". Locked items get no level at all.
  if (!item.locked)
    h += level >= chain.maxLvl() ? Localized("maxlevel") : Localized("level") + " " + std::to_string(level);
  return h;
}

namespace {
// What tapping an item gives, in words: an item that adds one thing (its
// script "add:xp", "add:gem" ...) and drops nothing says what it adds, by the
// text "tapfor_<what>" (with "merge" first while it can still be merged);
// any other says it gives items. A table without that text keeps the old one.
std::string TapText(const Tile& item, bool canMerge) {
  const std::string fallback = canMerge ? "mergeortaptogetitems" : "taptogetitems";
  if (!item.container.empty() || !text::StartsWith(item.script, "add:")) return Localized(fallback);
  // Drops the four characters of "add:", so "add:xp" gives "tapfor_xp", or "mergeortapfor_xp"
  // below the top level.
  const std::string key = (canMerge ? "mergeortapfor_" : "tapfor_") + item.script.substr(4);
  const std::string t = LocalizedString::Localize(key, true);
  return t.empty() ? Localized(fallback) : t;
}
}  // namespace

// The first matching state decides: locked, then charging, then ready. At the top level an item
// with no energy, container, "add" script or other matching text gets an empty description.
std::string InfoPanel::Description(const MergeSequence& chain, const Tile& item, int level,
                                   int s) {
  GameField* f = Field();
  const bool maxLevel = level >= chain.maxLvl();
  if (item.locked) {
    if (f) {
      SetShown(f->unlock, true);
      SetText(f->unlockPrice, std::to_string(Backend::UnlockCellPrice));
      WireObject(f->unlock, [this] { Unlock(); });
    }
    return Localized("lockedmergeorspend");
  }
  if (s >= 1) {
    std::string t = Localized("charging") + ". ";
    if (!maxLevel) t += Localized("mergeorwait");
    return t;
  }
  std::string t;
  if (!maxLevel) {
    t = !item.container.empty() || !item.script.empty() ? TapText(item, true)
                                                         : Localized("mergetocreatenextlevel");
  } else if (item.energy || text::Contains(item.script, "add") || !item.container.empty()) {
    t = item.desc.empty() ? TapText(item, false) : Localized(item.desc);
  }
  // Overrides the text chosen above, but needs all three: no energy left, a specialEnergy and a
  // text for that case.
  if (item.currentEnergy <= 0 && !item.specialEnergy.empty() && !item.descNoEnergy.empty())
    t = Localized(item.descNoEnergy);
  return t;
}

void InfoPanel::WireChainWindow(GameField& f, const std::string& chain, const std::string& itemName) {
  // Captures copies of the two names, not pointers, and looks up the field, chain and window at
  // press time, so the handler does not depend on objects from this refresh.
  auto open = [this, chain, itemName] {
    ScreenSfx("btn");
    GameField* g = Field();
    if (!g) return;
    MergeSequence* seq = g->FindSequence(chain);
    ItemInfo* w = g->itemInfo ? g->itemInfo->GetComponent<ItemInfo>() : nullptr;
    if (seq && w) w->Show(*g, *seq, itemName);
  };
  WireObject(f.infoIcon, open);
  WireObject(f.infoButton, open);
}

void InfoPanel::ShowInfo(const std::string& itemName) {
  GameField* f = Field();
  if (!f) return;
  MergeSequence* seq = f->FindSequenceFromTile(itemName);
  ItemInfo* w = f->itemInfo ? f->itemInfo->GetComponent<ItemInfo>() : nullptr;
  if (seq && w) w->Show(*f, *seq, itemName);
}

// ------------------------------------------------------------------ actions

void InfoPanel::Sell() {
  ScreenSfx("btn");
  GameField* f = Field();
  Tile* item = f ? f->infoTile.get() : nullptr;
  FieldCell* cell = item ? f->CellOf(item) : nullptr;
  if (!cell) return;
  // Index and name are copied out first, because the tile is about to leave its cell and Undo
  // needs both.
  const int cellIndex = cell->index;
  const std::string name = item->name();
  f->ForgetTile(item);
  f->DetachToBoard(item);
  item->Hide();
  f->currentCell.reset();
  f->HideSelection();
  UpdateInfo(nullptr);
  f->SetUpdateOrders();
  f->Save();
  // Must stay below UpdateInfo(nullptr), which clears undoName_ and hides the undo button.
  undoCell_ = cellIndex;
  undoName_ = name;
  SetShown(f->undo, true);
  WireObject(f->undo, [this] { Undo(); });
}

// The sold tile itself is not brought back: a new one is spawned from the template found under the
// remembered name, in the old cell if that is free.
void InfoPanel::Undo() {
  ScreenSfx("btn");
  GameField* f = Field();
  if (!f || undoName_.empty() || !IsShown(f->undo.get())) return;
  Tile* tmpl = f->FindTile(undoName_);
  FieldCell* cell = f->Cell(undoCell_);
  if (!tmpl || !cell) return;
  Tile* item = nullptr;
  if (cell->IsFree()) {
    item = f->Spawn(tmpl, cell, false);
  } else {
    // Something took the cell meanwhile; the item comes back elsewhere.
    item = f->Spawn(cell->x(), cell->y(), undoName_);
  }
  // Cleared once a spawn has been tried, so a second press cannot produce another copy.
  undoName_.clear();
  if (!item) {
    f->Message("");
    return;
  }
  f->SetUpdateOrders();
  if (FieldCell* at = f->CellOf(item)) f->Tap(at);
  UpdateInfo(item);
  f->Save();
}

void InfoPanel::Duplicate() {
  ScreenSfx("btn");
  GameField* f = Field();
  Tile* item = f ? f->infoTile.get() : nullptr;
  if (!item) return;
  MergeSequence* chain = f->FindSequenceFromTile(item->name());
  if (!chain) return;
  const int price = DuplicatePrice(*chain, chain->LevelOf(item->name()));
  // Checked ahead of the spawn while payment comes after it, so a duplicate that finds no place
  // costs nothing.
  if (Backend::GetInt("Gems", 0) < price) return;
  if (!f->Spawn(item->gameObject()->position(), item, false, 100, 1)) {
    f->Message("");
    return;
  }
  SpendGems(price);
  ReportEvent("spend_hard", std::to_string(price), "duplicate", "");
  f->Save();
}

void InfoPanel::Unlock() {
  ScreenSfx("btn");
  GameField* f = Field();
  Tile* item = f ? f->infoTile.get() : nullptr;
  if (!item || !item->locked) return;
  // Payment comes before any change; without enough gems the item stays locked.
  if (!SpendGems(Backend::UnlockCellPrice)) return;
  ReportEvent("spend_hard", "10", "unlock", "");
  item->locked = false;
  if (item->bag) GameObject::Destroy(item->bag.get());
  item->bag.reset();
  UpdateInfo(item);
  f->Save();
}

void InfoPanel::Skip() {
  ScreenSfx("btn");
  GameField* f = Field();
  Tile* item = f ? f->infoTile.get() : nullptr;
  // If the recharge ran out by itself since the last refresh, nothing is charged.
  if (!item || item->RemainTime() <= 0) return;
  const int price = skipPrice_;
  if (!SpendGems(price)) return;
  ReportEvent("spend_hard", std::to_string(price), "recharge", "");
  item->EndRecharge();
  UpdateInfo(item);
  f->Save();
}

void InfoPanel::Watch() {
  ScreenSfx("btn");
  GameField* f = Field();
  Tile* item = f ? f->infoTile.get() : nullptr;
  if (!item) return;
  if (!AdManager::IsAdReady("rewardedVideo")) {
    MessageBox::Open("shop", "adisnotready");
    return;
  }
  // Keeps a second press from starting another advert while this one is being shown.
  if (f->watch)
    if (auto* b = f->watch->GetComponent<Button>()) b->interactable = false;
  f->bubbleAdDelay = 0;
  // The advert ends later, when item or panel may be gone, so the callback holds Refs and tests
  // them before use.
  Ref<Tile> kept(item);
  Ref<InfoPanel> self(this);
  AdManager::ShowAd("rewardedVideo", [kept, self](bool watched) {
    if (!watched || !self) return;
    GameField* g = self->Field();
    if (!g) return;
    ReportEvent("rv_finish", "bubble");
    ScreenSfx("order");
    if (kept && kept->bubble) {
      GameObject::Destroy(kept->bubble.get());
      kept->bubble.reset();
    }
    g->bubbleAd.reset();
    g->bubbleAdDelay = static_cast<float>(Backend::BubbleAd);
    // If the item no longer exists this passes null, which clears the panel.
    self->UpdateInfo(kept.get());
    g->SetUpdateOrders();
  });
}

}  // namespace mc
