// The fair window.
#include "game/events/the_fair.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "game/board/game_field.h"
#include "game/common/windows.h"
#include "game/ui/message_box.h"
#include "game/ui/screen_util.h"
#include "game/events/event_button.h"
#include "game/events/scroll_view.h"
#include "game/locations/upgrade_revenue.h"
#include "game/services/backend.h"

namespace mc {
namespace {
// Runs the window of a weekend event: it adds the location's revenue to the stored event points,
// draws the ladder for those points and pays out the reached rewards on a claim. Show must come
// first, since it sets the board, wires the buttons and builds the ladder. Update then calls
// Refresh about once a second to pick the buttons for the event's state. BuildLadder fills
// activeReward, which Refresh reads to offer the claim and Claim empties. Show resets the flags
// that limit the claim and the end message to once per opening.
constexpr int kRevenueUpgrades = 10;  // upgrades "1" .. "10" of the event location
constexpr int kFirstRungs = 3;        // shown before "more"
constexpr float kRowSpacing = 6;

Text* TextOf(GameObject* row, const char* child) {
  GameObject* o = row ? row->FindChild(child) : nullptr;
  return o ? o->GetComponent<Text>() : nullptr;
}

// The scroll area is looked for on the parent of the content; callers must accept null and then go
// without scrolling.
ScrollView* ScrollOf(GameObject* content) {
  if (!content) return nullptr;
  GameObject* p = content->parent();
  return p ? p->GetComponent<ScrollView>() : nullptr;
}

// Gives an item to the main board's inventory, with or without a board.
void ToMainInventory(GameField* f, const std::string& item) {
  if (f) {
    f->AddItem(item, true);
    return;
  }
  // Without a board the item is appended to the stored, comma-separated inventory text.
  Backend::SetString("Inventory", Backend::GetString("Inventory", "") + "," + item);
}
}  // namespace

std::vector<std::string> TheFair::DefaultRewards() {
  return {"shelf_3",  "fridge_3",  "booklet_3", "basket_3",    "safe_1:1",    "safe_2:1",    "safe_1:1",
          "shelf_4",  "cardqueen:1", "booklet_4", "safe_2:2", "shelf_4",     "fridge_4",    "basket_4",
          "booklet_4", "safe_1:3", "safe_2:2",   "cardqueen:3", "cardqueen:7", "cardqueen:20"};
}

// "safe_1:3" gives safe_1 with count 3, and "shelf_3" has no colon, so the whole text is the item
// and the count stays 1. An entry with no item name gives none without a log line.
std::optional<TheFair::Rung> TheFair::ParseRung(const std::string& entry) {
  Rung r;
  const auto colon = entry.find(':');
  r.item = entry.substr(0, colon);
  if (r.item.empty()) return std::nullopt;
  if (colon == std::string::npos) return r;
  auto n = text::ParseInt(entry.substr(colon + 1));
  if (!n || *n < 1) {
    Log::Warn("Fair reward \"" + entry + "\": the count must be a whole number of at least 1");
    return std::nullopt;
  }
  r.count = *n;
  return r;
}

// A rung's price is its position times `priceIncrease`: with 250 and 600 points the rungs at 250
// and 500 are reached and the one at 750 is not. An unreadable entry still takes up its position,
// so the prices after it do not shift. BuildLadder uses the same price rule and must stay in step.
std::vector<std::string> TheFair::Reached(const std::vector<std::string>& ladder, int points,
                                          int priceIncrease) {
  std::vector<std::string> out;
  for (std::size_t k = 0; k < ladder.size(); ++k) {
    auto rung = ParseRung(ladder[k]);
    // The product is made in 64 bits so that a large configured step cannot overflow an int.
    const long long price = static_cast<long long>(priceIncrease) * static_cast<long long>(k + 1);
    if (!rung || points < price) continue;
    out.insert(out.end(), static_cast<std::size_t>(rung->count), rung->item);
  }
  return out;
}

std::string TheFair::EventScene() const { return eventButton ? eventButton->eventScene : ""; }
std::string TheFair::EventPrefix() const { return eventButton ? eventButton->boardPrefix : ""; }

// Replaces `rewardsList` only when at least one configured entry parses and names a known item.
// Entries are kept as text and parsed again later. Since prices go by position, rungs after a
// dropped entry move down one price step.
void TheFair::ReadConfiguredLadder(GameField& field) {
  const std::string es = EventScene();
  if (es.empty()) return;
  const std::string configured = Backend::RemoteGetString(es + "Rewards", "");
  if (configured.empty()) return;
  std::vector<std::string> ladder;
  for (const auto& entry : text::Split(configured, ',')) {
    auto rung = ParseRung(entry);
    if (rung && field.FindTile(rung->item)) {
      ladder.push_back(entry);
    } else if (rung) {
      Log::Warn("Fair reward \"" + entry + "\" names no item of the catalogue; dropped");
    }
  }
  if (ladder.empty()) {
    Log::Warn(es + "Rewards names no item of the catalogue; the built-in ladder stays");
    return;
  }
  rewardsList = std::move(ladder);
}

void TheFair::Awake() {
  Windows::Register(gameObject(), WindowRole::kEvent);
  instance = this;
}

void TheFair::OnDestroy() {
  // The shared reference is cleared only while it still points here, so a window that registered
  // itself later stays reachable.
  if (instance.get() == this) instance.reset();
}

void TheFair::Start() {
  if (!anim) anim = GetComponent<WindowAnimation>();
}

// The order matters: the configured ladder is read before the rungs are built, and the revenue is
// stored before the points are read, so that it counts towards this opening's rewards.
void TheFair::Show(GameField& field, Action ev, Action evFinished) {
  if (!anim) anim = GetComponent<WindowAnimation>();
  board = &field;
  if (!setUp_) {
    // The first opening sets the window up with the configuration in force.
    setUp_ = true;
    ReadConfiguredLadder(field);
    SetShown(slot, false);
    if (more) SetShown(more->gameObject(), false);
    Wire(close, [this] { CloseWindow(); });
    Wire(back, [this] { Back(); });
    Wire(closeRevenue, [this] {
      ScreenSfx("btn");
      ScreenSfx("window");
      SetShown(revenue, false);
    });
    // The resting height is taken once, before any scrolling, so that each opening can put the
    // content back to it.
    if (content) contentBase_ = content->localPosition.y;
  }
  ev_ = std::move(ev);
  evFinished_ = std::move(evFinished);
  claimed_ = false;
  eventFinished = false;
  eventFinishedShown = false;
  ScreenSfx("window");
  if (anim) {
    anim->scaleFactor = kExtraScale;
    anim->onBackKey = [this] {
      if (!BackAllowed()) return;
      ScreenSfx("window");
      anim->Close();
    };
    anim->Show();
  } else {
    gameObject()->SetActive(true);
  }
  ScrollView* scroll = ScrollOf(content.get());
  // Dragging stays off until ShowMore reveals the remaining rungs.
  if (scroll) scroll->vertical = false;

  Wire(closeButton, [this] {
    if (Closing()) return;
    ScreenSfx("btn");
    ScreenSfx("window");
    if (anim) anim->Close(); else gameObject()->SetActive(false);
    // Once the event is over, this button also ends it through Finish; CloseWindow only closes.
    if (eventFinished) Finish();
  });
  Wire(letsgo, [this] {
    // A second tap while the window goes must not enter the event twice.
    if (Closing()) return;
    ScreenSfx("btn");
    ScreenSfx("window");
    if (anim) anim->Close(); else gameObject()->SetActive(false);
    if (ev_) ev_();
  });

  // The event location's hourly revenue joins the points.
  const std::string es = EventScene(), ep = EventPrefix();
  int sum = 0;
  for (int n = 1; n <= kRevenueUpgrades && !es.empty(); ++n) {
    const int got = CollectUpgradeReward(es, std::to_string(n));
    // Comparing against the room left avoids an overflowing addition; the sum sticks at INT32_MAX.
    sum = got > INT32_MAX - sum ? INT32_MAX : sum + got;
  }
  if (sum >= 1 && revenuePopupPending) {
    SetText(earnings, "+" + std::to_string(sum));
    SetShown(revenue, true);
  } else {
    SetShown(revenue, false);
  }
  // Cleared even when there was no revenue to show, so only the first opening of an app run can
  // bring up the pop-up.
  revenuePopupPending = false;
  if (sum > 0 && !ep.empty()) {
    // Added in 64 bits and capped before it is stored, so full points stay at the maximum instead
    // of wrapping to a negative number.
    const long long total = static_cast<long long>(Backend::GetInt(ep + "Exp", 0)) + sum;
    Backend::SetInt(ep + "Exp", static_cast<int>(std::min<long long>(total, INT32_MAX)));
  }

  const int points = ep.empty() ? 0 : Backend::GetInt(ep + "Exp", 0);
  SetText(currency, std::to_string(points));
  if (content) content->localPosition.y = contentBase_;
  // The current step is passed as the default, and this must happen before BuildLadder works out
  // the prices.
  if (!es.empty()) priceIncrease = Backend::RemoteGetInt(es + "RewardPriceIncrease", priceIncrease);
  BuildLadder(points);

  if (claim) {
    SetShown(claim->gameObject(), false);
    Wire(claim, [this] { Claim(); });
  }
  if (close) SetShown(close->gameObject(), false);
  if (letsgo) SetShown(letsgo->gameObject(), false);
  SetShown(startinObj, false);
  SetShown(endinObj, false);
  SetShown(needLvlObj, false);
  if (scroll) {
    scroll->ScrollToStart();
    scroll->LayOut(kRowSpacing);
  }
  scrollDown = 0;
  // A zero timer makes the next Update call Refresh at once if the server time is known; until
  // then the state-dependent buttons hidden above stay hidden.
  updateTimer = 0;
}

// Rebuilds the rows and `activeReward` together for the given points, so that the check marks and
// the claim agree.
void TheFair::BuildLadder(int points) {
  activeReward.clear();
  // Rungs of an earlier opening go; the claim button stays.
  if (rewards) {
    // Walks backwards because detaching a child shifts the ones after it.
    for (std::size_t i = rewards->childCount(); i-- > 0;) {
      GameObject* child = rewards->GetChild(i);
      if (child->name == "claim") continue;
      child->SetActive(false);
      GameObject::Destroy(child);
      // Detached at once, so that ShowMore's walk over the children no longer meets an old row.
      // The earlier copy of the "more" button goes the same way.
      child->SetParent(nullptr);
    }
  }
  if (!rewards || !slot) {
    // With nothing to draw rows with, the rewards are still worked out so that they can be
    // claimed.
    activeReward = Reached(rewardsList, points, priceIncrease);
    return;
  }
  GameField* f = board.get();
  int shown = 0;
  for (std::size_t k = 0; k < rewardsList.size(); ++k) {
    auto rung = ParseRung(rewardsList[k]);
    if (!rung) continue;
    const long long price = static_cast<long long>(priceIncrease) * static_cast<long long>(k + 1);
    GameObject* row = GameObject::Instantiate(*slot, rewards.get());
    // ShowMore finds the rows by the "rung" prefix, so the two must change together.
    row->name = "rung" + std::to_string(k + 1);
    row->localScale = Vec3::One();
    SetText(TextOf(row, "price"), std::to_string(price));
    if (GameObject* icon = row->FindChild("iconBox/icon"))
      ShowPicture(icon->GetComponent<Image>(), f ? PictureOf(f->FindTile(rung->item)) : "");
    const bool reached = points >= price;
    SetShown(row->FindChild("check"), reached);
    if (GameObject* amount = row->FindChild("amount")) {
      amount->SetActive(rung->count > 1);
      SetText(amount->GetComponent<Text>(), "x " + std::to_string(rung->count));
    }
    if (reached) activeReward.insert(activeReward.end(), static_cast<std::size_t>(rung->count), rung->item);
    // Counts only readable rungs, so an unreadable entry does not use up one of the first three
    // places.
    row->SetActive(shown++ < kFirstRungs);
  }
  if (more) {
    // A fresh copy is made after the rungs on each opening; the original serves as the template
    // and stays hidden.
    GameObject* copy = GameObject::Instantiate(*more->gameObject(), rewards.get());
    copy->name = "more";
    copy->localScale = Vec3::One();
    copy->SetActive(true);
    moreCopy_ = copy;
    Wire(copy->GetComponent<Button>(), [this] { ShowMore(); });
  }
}

void TheFair::ShowMore() {
  ScreenSfx("btn");
  ScrollView* scroll = ScrollOf(content.get());
  if (scroll) scroll->vertical = true;
  if (rewards) {
    for (std::size_t i = 0; i < rewards->childCount(); ++i) {
      GameObject* child = rewards->GetChild(i);
      if (text::StartsWith(child->name, "rung")) child->SetActive(true);
    }
  }
  SetShown(moreCopy_, false);
  // The new rows must be laid out before Update scrolls, because the scroll range depends on their
  // extent.
  if (scroll) scroll->LayOut(kRowSpacing);
  scrollDown = kScrollTime;
}

void TheFair::Claim() {
  // One claim per opening: a second tap, or the back key while the window
  // closes, must not pay the ladder again.
  if (claimed_) return;
  claimed_ = true;
  if (claim) SetShown(claim->gameObject(), false);
  GameField* f = board.get();
  // Counts are already expanded, so "safe_1:3" appears here as three entries and is given three
  // times.
  for (const auto& item : activeReward) ToMainInventory(f, item);
  Log::Info("Fair claimed: " + std::to_string(activeReward.size()) + " items to the inventory");
  activeReward.clear();
  ScreenSfx("btn");
  ScreenSfx("window");
  if (anim) anim->Close(); else gameObject()->SetActive(false);
  Finish();
}

void TheFair::Finish() {
  if (eventButton) eventButton->DeactiveButton();
  if (evFinished_) {
    // The callback runs from a local copy, so it stays alive even if the call leads to evFinished_
    // being replaced.
    Action done = evFinished_;
    done();
  }
}

void TheFair::CloseWindow() {
  ScreenSfx("btn");
  ScreenSfx("window");
  if (anim) anim->Close(); else gameObject()->SetActive(false);
}

void TheFair::Back() {
  if (!BackAllowed()) return;
  CloseWindow();
}

// Works out the event's state from the server time and sets the buttons, labels and countdown to
// match. It is safe to repeat, because the end message is held back by `eventFinishedShown`.
void TheFair::Refresh() {
  EventButton* eb = eventButton.get();
  DateTime start, end;
  const bool running = eb && EventButton::EventProgress(start, end) && eb->ThisWeekEvent();
  const DateTime now = Backend::currentTime();
  // Counts down to the end of a running event, otherwise to the start of the next one.
  const double left = running ? end.SecondsSince(now) : start.SecondsSince(now);
  // The player took part if a stored key bears the event's name.
  const bool participant = eb && !eb->eventName.empty() && Backend::HasKey(eb->eventName);
  const std::string es = EventScene();
  if (!running && !eventFinishedShown && participant) {
    eventFinishedShown = true;
    eventFinished = true;
    const bool any = !activeReward.empty();
    MessageBox::Open("the" + es, "the" + es + (any ? "finished" : "finished_noreward"));
    // With nothing to claim the event button is switched off right away; otherwise that waits
    // until Finish.
    if (!any) eb->DeactiveButton();
  }
  const bool showClaim = !running && participant && !activeReward.empty() && !claimed_;
  if (claim) SetShown(claim->gameObject(), showClaim);
  const bool lvl = EventButton::LvlReached();
  SetShown(startinObj, !running && !showClaim && lvl);
  SetShown(endinObj, running && lvl);
  SetShown(needLvlObj, !lvl);
  if (lvl) {
    const bool go = running && !onlyClose;
    if (letsgo) SetShown(letsgo->gameObject(), go);
    // This button fills in whenever neither the entry button nor the claim is offered, so the
    // player still has a way on.
    if (closeButton) SetShown(closeButton->gameObject(), !go && !showClaim);
    if (close) SetShown(close->gameObject(), !showClaim && !onlyClose);
  } else {
    if (close) SetShown(close->gameObject(), true);
    if (closeButton) SetShown(closeButton->gameObject(), true);
    if (letsgo) SetShown(letsgo->gameObject(), false);
  }
  const std::string shortLeft = EventButton::TimeSpanToString(left);
  SetText(startin, shortLeft);
  SetText(endin, shortLeft);
  // Laid out again because the claim button can be one of the rows' siblings, and its visibility
  // may just have changed.
  if (ScrollView* scroll = ScrollOf(content.get())) scroll->LayOut(kRowSpacing);
}

void TheFair::Update() {
  const float dt = Time::deltaTime();
  // Refresh waits for the server time, and it stops while the window closes so that the buttons do
  // not change during the animation.
  if (Backend::timeRecieved() && !(anim && anim->closeWindow)) {
    updateTimer -= dt;
    if (updateTimer <= 0) {
      updateTimer = 1;
      Refresh();
    }
  }
  if (scrollDown > 0) {
    scrollDown -= dt;
    ScrollView* scroll = ScrollOf(content.get());
    if (scroll) {
      // The glide could cover 1000 * 0.7 = 700 units but stops at 610 or at the end of the range.
      // At offset 600 with a range of 800 the room is 10, so a 16-unit step is cut to 10; negative
      // room gives no movement.
      const float room = std::min(kScrollStop, scroll->Range()) - scroll->Offset();
      scroll->ScrollBy(std::clamp(kScrollSpeed * dt, 0.0f, std::max(0.0f, room)));
    }
  }
}

void TheFair::RemapRefs(const RefRemapper& r) {
  r(eventButton); r(close); r(back); r(closeButton); r(letsgo); r(claim); r(more);
    r(closeRevenue); r(rewards); r(slot); r(content); r(currency); r(startin); r(endin);
    r(earnings); r(startinObj); r(endinObj); r(needLvlObj); r(revenue); r(anim); r(board);
}

}  // namespace mc
