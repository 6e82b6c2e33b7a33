// The item information panel below the board and its item actions (remove
// with undo, duplicate, unlock, finish recharge, pop the bubble).
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "game/adverts/ad_manager.h"
#include "game/board/game_field.h"
#include "game/localisation/localization_loader.h"
#include "game/services/backend.h"
#include "game/services/game_events.h"

namespace mc {
namespace {

// Fills the panel for one item and carries out what its buttons do. UpdateInfo picks texts, prices
// and visible buttons from the item's state and wires each button with a closure that holds the
// item and, where it varies, the price on display. The paid actions check the Gems balance, change
// the item or board, then save; most also rebuild the panel and request an order update. A sale is
// remembered in undoCell_ and undoName_, which hold one item at a time.
std::string L10n(const std::string& key) { return LocalizationLoader::Localize(key); }

void SetText(const Ref<Text>& label, const std::string& text) {
  if (label) label->text = text;
}

void SetShown(const Ref<GameObject>& obj, bool shown) {
  if (obj) obj->SetActive(shown);
}

// Every wired button first drops its previous action.
void Wire(const Ref<GameObject>& obj, std::function<void()> action) {
  // Panel parts may be absent, and an object without a Button gets one here, so callers need no
  // checks of their own.
  if (!obj) return;
  auto* b = obj->GetComponent<Button>();
  if (!b) b = obj->AddComponent<Button>();
  b->RemoveAllListeners();
  b->AddListener(std::move(action));
}

}  // namespace

void GameField::UpdateInfo(Tile* item) {
  updateInfo = 0;
  infoTile = item;
  // Hidden first, so each branch below only has to show the buttons that fit the item. Undo is
  // among them: the next refresh of the panel takes the offer away.
  for (const Ref<GameObject>* b : {&undo, &unlock, &skip, &watch, &duplicate}) SetShown(*b, false);
  if (!item) {
    SetShown(sell, false);
    SetText(infoHeaderCenter, L10n("taptoseeinformation"));
    SetText(info, "");
    SetText(infoHeader, "");
    SetShown(infoButton, false);
    SetShown(infoIcon, false);
    return;
  }
  SetText(infoHeaderCenter, "");
  const std::string name = item->gameObject()->name;
  MergeSequence* chain = FindSequenceFromTile(name);
  if (!chain) return;
  const int level = chain->LevelOf(name);
  const bool maxLevel = level == chain->maxLvl();
  SetShown(infoIcon, true);
  if (infoImage) {
    if (Image* img = item->image()) infoImage->sprite = img->sprite;
    infoImage->SetNativeSize();
  }
  // An item with maxEnergy above 0 can be sold only while DisableGeneratorSell is off; the other
  // conditions apply to both kinds.
  const bool sellable = (item->maxEnergy == 0 || !Backend::DisableGeneratorSell) && !item->locked &&
                        !item->disableSell && !item->InBubble() && item->script.empty();
  SetShown(sell, sellable);
  SetText(sellPrice, "+" + std::to_string(level));
  const int dupPrice =
      level * (chain->IsEnergy() ? Backend::DuplicaterGeneratorPrice : Backend::DuplicaterItemPrice);
  SetText(duplicatePrice, std::to_string(dupPrice));
  SetShown(infoButton, true);
  // The closures hold a Ref, since the item may be gone when a button is pressed; the actions test
  // for null.
  Ref<Tile> shown(item);
  const int s = static_cast<int>(item->RemainTime());
  if (s < 1) {
    SetShown(duplicate, sellable && item->container.empty());
    Wire(duplicate, [this, shown, dupPrice] { DuplicateItem(shown.get(), dupPrice); });
    Wire(sell, [this, shown] { SellItem(shown.get()); });
  } else {
    // Set just when the panel shows a time that runs down: the recharge here or the bubble further
    // on.
    updateInfo = 1;
    SetShown(sell, false);
    SetShown(skip, true);
    // Four gems a minute in whole numbers, at least one: 100 seconds cost 400 / 60 = 6, while 14
    // seconds would give 0 and cost 1.
    const int price = std::max(1, 4 * s / 60);
    SetText(skipPrice, std::to_string(price));
    SetText(skipTime, s >= 60 ? text::Pad2(s / 60) + L10n("mshort") + " " + text::Pad2(s % 60) +
                                    L10n("sshort")
                              : std::to_string(s) + L10n("sshort"));
    Wire(skip, [this, shown, price] { SkipRecharge(shown.get(), price); });
  }
  std::string header = L10n(chain->name);
  if (item->InBubble()) header += L10n("inbubble");
  header += ". ";
  // The + binds tighter than ?:, so the number is added only to the "level" text and never to
  // "maxlevel".
  if (!item->locked) header += maxLevel ? L10n("maxlevel") : L10n("level") + " " + std::to_string(level);
  SetText(infoHeader, header);
  std::string body;
  if (item->locked) {
    body = L10n("lockedmergeorspend");
    SetShown(unlock, true);
    SetText(unlockPrice, std::to_string(Backend::UnlockCellPrice));
    Wire(unlock, [this, shown] { UnlockItem(shown.get()); });
  } else if (s < 1) {
    if (!maxLevel) {
      body = L10n(!item->container.empty() || !item->script.empty() ? "mergeortaptogetitems"
                                                                      : "mergetocreatenextlevel");
    } else if (item->energy || text::Contains(item->script, "add") || !item->container.empty()) {
      body = L10n(item->desc.empty() ? "taptogetitems" : item->desc);
    }
    // Replaces the text chosen above when an item that is fed with other items has run out of
    // energy.
    if (item->currentEnergy <= 0 && !item->specialEnergy.empty() && !item->descNoEnergy.empty())
      body = L10n(item->descNoEnergy);
  } else {
    body = L10n("charging") + ". ";
    if (!maxLevel) body += L10n("mergeorwait");
  }
  // A bubble overrides whatever body was chosen above, and the watch button is enabled again
  // because WatchBubble turns it off.
  if (item->InBubble()) {
    body = L10n("destroybubble");
    // Counts down from 60 by the whole seconds in bubbleAdDelay, whatever its sign: 12.5 leaves
    // 48, and 75 is clamped to 0.
    const int left = std::max(0, std::min(60 - static_cast<int>(std::floor(std::fabs(bubbleAdDelay))), 60));
    SetText(watchTimer, std::to_string(left) + L10n("sshort"));
    SetShown(watch, true);
    if (watch)
      if (auto* b = watch->GetComponent<Button>()) b->interactable = true;
    updateInfo = 1;
    Wire(watch, [this, shown] { WatchBubble(shown.get()); });
  }
  SetText(info, body);
  // The names are copied, so opening the chain later depends on neither the item nor the chain
  // pointer.
  const std::string chainName = chain->name;
  auto openChain = [this, chainName, name] {
    Sfx("btn");
    if (screenHooks.showChain) screenHooks.showChain(chainName, name);
  };
  Wire(infoIcon, openChain);
  Wire(infoButton, openChain);
}

void GameField::ShowInfo(const std::string& itemName) {
  MergeSequence* chain = FindSequenceFromTile(itemName);
  if (!chain || !screenHooks.showChain) return;
  screenHooks.showChain(chain->name, itemName);
}

// ------------------------------------------------------------ actions

void GameField::SellItem(Tile* item) {
  Sfx("btn");
  if (!item) return;
  FieldCell* cell = item->Cell();
  // Cell and name are read before DetachToBoard takes the item out of its cell; -1 stands for an
  // item that had none.
  undoCell_ = cell ? cell->index : -1;
  undoName_ = item->gameObject()->name;
  ForgetTile(item);
  DetachToBoard(item);
  item->Hide();
  currentCell.reset();
  HideSelection();
  UpdateInfo(nullptr);
  SetUpdateOrders();
  Save();
  // Must follow UpdateInfo(nullptr), which hides the undo button.
  SetShown(undo, true);
  Wire(undo, [this] { UndoSell(); });
}

void GameField::UndoSell() {
  Sfx("btn");
  if (undoName_.empty()) return;
  // The remembered cell, or a random free one when something took it meanwhile.
  Tile* t = Spawn(undoCell_ % fieldWidth, undoCell_ / fieldWidth, undoName_);
  // Cleared at once, so a second press stops at the empty test above and cannot create another
  // copy.
  undoName_.clear();
  if (!t) {
    Message("");
    return;
  }
  SetUpdateOrders();
  Tap(t->Cell());
  UpdateInfo(t);
  Save();
}

void GameField::DuplicateItem(Tile* item, int price) {
  Sfx("btn");
  if (!item || Backend::GetInt("Gems", 0) < price) return;
  if (!Spawn(item->gameObject()->position(), item, false, 100, 1)) {
    Message("");
    return;
  }
  // Charged only after Spawn succeeded, so a failed copy costs nothing.
  Backend::SetInt("Gems", Backend::GetInt("Gems", 0) - price);
  GameEvents::Event("spend_hard", std::to_string(price), "duplicate", "");
  Save();
}

void GameField::UnlockItem(Tile* item) {
  Sfx("btn");
  if (!item || Backend::GetInt("Gems", 0) < Backend::UnlockCellPrice) return;
  Backend::SetInt("Gems", Backend::GetInt("Gems", 0) - Backend::UnlockCellPrice);
  GameEvents::Event("spend_hard", "10", "unlock", "");
  // Must change before UpdateInfo, which otherwise would offer the unlock again.
  item->locked = false;
  if (GameObject* lock = item->bag.get()) {
    lock->SetActive(false);
    GameObject::Destroy(lock);
  }
  item->bag.reset();
  UpdateInfo(item);
  SetUpdateOrders();
  Save();
}

// The price is the one worked out when the panel was last filled, even if the remaining time has
// dropped since.
void GameField::SkipRecharge(Tile* item, int price) {
  Sfx("btn");
  if (!item || Backend::GetInt("Gems", 0) < price) return;
  Backend::SetInt("Gems", Backend::GetInt("Gems", 0) - price);
  GameEvents::Event("spend_hard", std::to_string(price), "recharge", "");
  item->EndRecharge();
  UpdateInfo(item);
  SetUpdateOrders();
  Save();
}

void GameField::WatchBubble(Tile* item) {
  if (!item) return;
  if (!AdManager::IsAdReady("rewardedVideo")) {
    if (screenHooks.messageBox) screenHooks.messageBox("shop", "adisnotready");
    return;
  }
  if (watch)
    if (auto* b = watch->GetComponent<Button>()) b->interactable = false;
  // Restarts the panel's countdown at 60 while the ad is on.
  bubbleAdDelay = 0;
  Ref<Tile> kept(item);
  AdManager::ShowAd("rewardedVideo", [this, kept](bool watched) {
    Tile* t = kept.get();
    // Without a full view the bubble stays, and the watch button stays off until the panel is next
    // filled.
    if (!watched || !t) return;
    GameEvents::Event("rv_finish", "bubble");
    Sfx("order");
    if (GameObject* b = t->bubble.get()) {
      b->SetActive(false);
      GameObject::Destroy(b);
    }
    t->bubble.reset();
    // Merge makes a new bubble only when bubbleAd is empty and bubbleAdDelay is not above 0, so
    // both are set here to free the slot and start the pause.
    bubbleAd.reset();
    bubbleAdDelay = static_cast<float>(Backend::BubbleAd);
    UpdateInfo(t);
    SetUpdateOrders();
  });
}

}  // namespace mc
