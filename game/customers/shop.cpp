// Shop window and daily deal renewal.
#include "game/customers/shop.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "game/adverts/ad_manager.h"
#include "game/board/game_field.h"
#include "game/board/purchase_flight.h"
#include "game/common/windows.h"
#include "game/ui/message_box.h"
#include "game/ui/screen_util.h"
#include "game/board/tile.h"
#include "game/customers/coins.h"
#include "game/services/stored_time.h"
#include "game/services/backend.h"
#include "game/services/game_events.h"

namespace mc {

void Shop::RemapRefs(const RefRemapper& r) {
  r(slot); r(container); r(timer); r(renew); r(close); r(back); r(anim); r(board);
}

// The first shop becomes the shared instance. A later one only marks itself a duplicate and leaves
// the instance alone.
void Shop::Awake() {
  Windows::Register(gameObject(), WindowRole::kPauses);
  if (instance && instance.get() != this) {
    duplicate_ = true;
    return;
  }
  instance = this;
}

void Shop::OnDestroy() {
  if (!duplicate_ && instance.get() == this) instance.reset();
}

// ------------------------------------------------------------- the deal

void Shop::MakeDeal(GameField& field) {
  // Shared by timed and forced renewals, so both raise the notification flag.
  const std::string key = field.boardPrefix + "DailyDeal";
  Backend::DeleteKey(key);
  Backend::SetInt("ShopNotification", 1);
  Backend::SetString(key, DailyDeal::Format(DailyDeal::Make(field)));
}

// Meant to run each frame, so the start stamp is parsed only when its stored text differs from the
// one last read. A missing start only restarts the clock and keeps a deal that is already stored;
// a deal is made when forced, when the period is over or when none is stored.
void Shop::UpdateDailyDeal(GameField& field, bool force) {
  const std::string startKey = field.boardPrefix + "DailyDealStart";
  const DateTime now = Backend::currentTime();
  const std::string stored = Backend::GetString(startKey, "");
  if (stored != startText_) {
    startText_ = stored;
    start_ = stored.empty() ? std::nullopt : DateTime::ParseStamp(stored);
    if (!stored.empty() && !start_) Log::Warn("Daily deal: start \"" + stored + "\" is no date-time stamp");
  }
  if (!start_) {
    // A missing (or unreadable) start counts from now.
    start_ = now;
    WriteStoredTime(startKey, now);
    // Read back from the store instead of being formatted here, so that the comparison on the next
    // call finds equal texts and does not parse again.
    startText_ = Backend::GetString(startKey, "");
  }
  const DateTime due = start_->AddHours(DailyDeal::kHours);
  if (force || due <= now || !Backend::HasKey(field.boardPrefix + "DailyDeal")) {
    SetText(timer, "");
    // No countdown value is ever -1, so the text just cleared is sure to be written again on the
    // next visible update.
    shownSeconds_ = -1;
    start_ = now;
    WriteStoredTime(startKey, now);
    startText_ = Backend::GetString(startKey, "");
    MakeDeal(field);
    return;
  }
  // Renewal above happens with the window hidden too; only the countdown text needs it on screen.
  if (!visible()) return;
  // Rounded up, so the last part of a second still shows as 1. `due` lies after `now` here, so the
  // value is at least 1. For example 3725 seconds split into 1 hour, 2 minutes and 5 seconds.
  const long long left = static_cast<long long>(std::ceil(due.SecondsSince(now)));
  if (left == shownSeconds_) return;
  shownSeconds_ = left;
  const int h = static_cast<int>(left / 3600), m = static_cast<int>(left / 60 % 60),
            s = static_cast<int>(left % 60);
  SetText(timer, Localized("refreshin") + " " + text::Pad2(h) + Localized("hshort") + " " + text::Pad2(m) +
                     Localized("mshort") + " " + text::Pad2(s) + Localized("sshort"));
}

// ------------------------------------------------------------ the window

void Shop::Show(GameField& field) {
  board = &field;
  if (!anim) anim = GetComponent<WindowAnimation>();
  shownSeconds_ = -1;
  ScreenSfx("window");
  // Opened before the deal is updated, because UpdateDailyDeal writes no countdown while the
  // window is hidden.
  if (anim) anim->Show(); else gameObject()->SetActive(true);
  // Must come before the offers are read: an expired deal is replaced here, and the rows would
  // otherwise show the old one.
  UpdateDailyDeal(field, false);
  items = DailyDeal::Parse(Backend::GetString(field.boardPrefix + "DailyDeal", ""));
  Wire(renew, [this] { Renew(); });
  Wire(close, [this] { CloseWindow(); });
  Wire(back, [this] { CloseWindow(); });
  if (anim) anim->onBackKey = [this] { CloseWindow(); };
  Rows();
}

void Shop::CloseWindow() {
  ScreenSfx("window");
  if (anim) anim->Close(); else gameObject()->SetActive(false);
}

// Closes the window, takes the gems, forces a new deal and opens the window again after a short
// wait. Show then reads the new offers and builds the rows.
void Shop::Renew() {
  GameField* f = board.get();
  if (!f) return;
  const int gems = Backend::GetInt("Gems", 0);
  if (gems < DailyDeal::kRenewPrice) {
    f->Message("notenoughgems");
    return;
  }
  if (anim) anim->Close(); else gameObject()->SetActive(false);
  Backend::SetInt("Gems", gems - DailyDeal::kRenewPrice);
  GameEvents::Event("spend_hard", std::to_string(DailyDeal::kRenewPrice), "refresh");
  UpdateDailyDeal(*f, true);
  if (renew) renew->gameObject()->SetActive(false);
  ScreenSfx("order");
  // The callback runs later, when the shop or the board may have gone, so it holds references and
  // tests each of them.
  Ref<Shop> self(this);
  Ref<GameField> fb(f);
  f->waitThenCallback(1, [self, fb] {
    Shop* s = self.get();
    if (!s) return;
    if (s->renew) s->renew->gameObject()->SetActive(true);
    if (GameField* g = fb.get()) s->Show(*g);
  });
}

void Shop::Rows() {
  GameField* f = board.get();
  if (!container || !f) return;
  for (const auto& c : container->children()) {
    if (slot && c.get() == slot->gameObject()) continue;
    // Gone at the end of the frame (a row's own button may be pressing);
    // hidden and renamed now so that the new rows take its place.
    c->SetActive(false);
    // Buy and Purchased look rows up by the name "slot" plus the index, and an old row under that
    // name could be found in place of the new one.
    c->name = "old";
    GameObject::Destroy(c.get());
  }
  if (!slot) return;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ShopItem& offer = items[i];
    GameObject* o = GameObject::Instantiate(*slot->gameObject(), container.get());
    o->name = "slot" + std::to_string(i);
    o->SetActive(true);
    auto* row = o->GetComponent<ShopSlot>();
    if (Tile* t = f->FindTile(offer.name)) ShowPicture(row->icon.get(), PictureOf(t));
    // A sold-out offer keeps its row, with the checkmark and without a buy button, so row numbers
    // stay equal to the indices in `items`.
    const bool left = offer.count > 0;
    if (row->buyFree) row->buyFree->gameObject()->SetActive(left && offer.code == 0);
    if (row->buyCoin) row->buyCoin->gameObject()->SetActive(left && offer.code == 1);
    if (row->buyGem) row->buyGem->gameObject()->SetActive(left && offer.code == 2);
    SetText(row->priceCoin, std::to_string(offer.price));
    SetText(row->priceGem, std::to_string(offer.price));
    SetText(row->left, left ? std::to_string(offer.count) + " " + Localized("left") : Localized("finished"));
    SetShown(row->checkmark, !left);
    // The code goes in by an init-capture: clang before 16 cannot capture a structured binding.
    for (auto [button, code] : {std::pair{row->buyFree.get(), 0}, {row->buyCoin.get(), 1}, {row->buyGem.get(), 2}})
      Wire(button, [this, i, c = code] { Buy(i, c); });
  }
}

// The code picks the payment: 0 is a rewarded advert, 1 the board's coins, 2 gems. Coins are kept
// per board under its prefix, gems under one key for all boards.
void Shop::Buy(std::size_t offer, int code) {
  GameField* f = board.get();
  if (!f) return;
  // Rows of a deal that has been renewed meanwhile sell nothing: they are
  // replaced by the current offers.
  const auto stored = DailyDeal::Parse(Backend::GetString(f->boardPrefix + "DailyDeal", ""));
  if (stored != items) {
    items = stored;
    Rows();
    return;
  }
  // The press is checked against the offer itself, so a sold-out offer or a button of another
  // payment kind buys nothing.
  if (offer >= items.size() || items[offer].count <= 0 || items[offer].code != code) return;
  const int price = items[offer].price;
  if (code == 2) {
    const int gems = Backend::GetInt("Gems", 0);
    if (gems < price) {
      f->Message("notenoughgems");
      return;
    }
    ScreenSfx("order");
    Backend::SetInt("Gems", gems - price);
    GameEvents::Event("spend_hard", std::to_string(price), "shop");
    Purchased(offer);
  } else if (code == 1) {
    const std::string key = f->boardPrefix + "Coins";
    const int stars = Backend::GetInt(key, 0);
    if (stars < price) {
      if (f->coinsWindow)
        if (auto* w = f->coinsWindow->GetComponent<Coins>()) w->Show(*f);
      return;
    }
    ScreenSfx("order");
    Backend::SetInt(key, stars - price);
    Purchased(offer);
  } else {
    if (!AdManager::IsAdReady("rewardedVideo")) {
      MessageBox::Open("shop", "adisnotready");
      return;
    }
    GameObject* row = container ? container->FindChild("slot" + std::to_string(offer)) : nullptr;
    if (auto* s = row ? row->GetComponent<ShopSlot>() : nullptr)
      if (s->buyFree) s->buyFree->interactable = false;
    Ref<Shop> self(this);
    // Nothing is given when the advert ends without having been watched; the purchase is made in
    // this callback, not when the advert starts.
    AdManager::ShowAd("rewardedVideo", [self, offer](bool watched) {
      Shop* s = self.get();
      if (!s || !watched) return;
      GameEvents::Event("rv_finish", "dailydeal");
      ScreenSfx("order");
      s->Purchased(offer);
    });
  }
}

// The common end of the three payments: the price has been dealt with by the caller, and this
// gives the item, lowers the count and redraws.
void Shop::Purchased(std::size_t offer) {
  GameField* f = board.get();
  if (!f || offer >= items.size()) return;
  f->AddItem(items[offer].name, false);
  // The row's picture flies to the inventory before the rows are made anew.
  GameObject* row = container ? container->FindChild("slot" + std::to_string(offer)) : nullptr;
  auto* bought = row ? row->GetComponent<ShopSlot>() : nullptr;
  if (bought && bought->icon && bought->icon->gameObject()->activeInHierarchy())
    purchase::FlyToInventory(*f, *bought->icon->gameObject());
  --items[offer].count;
  // The stored deal has to match `items` after each purchase, otherwise the next Buy would take
  // the difference for a renewal and sell nothing.
  Backend::SetString(f->boardPrefix + "DailyDeal", DailyDeal::Format(items));
  Rows();
}

}  // namespace mc
