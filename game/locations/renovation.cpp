// Renovation: upgrades, their paintbrushes and the location picture.
#include "game/locations/renovation.h"

#include <algorithm>
#include <climits>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "game/adverts/ad_manager.h"
#include "game/board/game_field.h"
#include "game/ui/message_box.h"
#include "game/ui/screen_util.h"
#include "game/board/tile_move.h"
#include "game/common/window_animation.h"
#include "game/customers/coins.h"
#include "game/services/stored_time.h"
#include "game/locations/upgrade_revenue.h"
#include "game/services/backend.h"

namespace mc::renovation {
namespace {

// Stops at the ends of int instead of wrapping round.
int Clamped(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

// The sum is made in long long and then clamped: 2000000000 plus 500000000 is stored as
// 2147483647. A missing key counts as 0, and a negative amount takes away.
void AddTo(const std::string& key, long long amount) {
  Backend::SetInt(key, Clamped(Backend::GetInt(key, 0) + amount));
}

// Moves a share of the remaining way, so the motion slows as it nears the target. The share is
// capped at 1: at a rate of 10 * dt, a frame of 0.2 seconds would otherwise overshoot to twice the
// distance.
Vec3 Ease(Vec3 current, Vec3 target, float rate) {
  const float k = std::clamp(rate, 0.0f, 1.0f);
  return current + (target - current) * k;
}

// A divider of the configuration, read as at least 1.
int Divider(const std::string& key, int fallback) {
  // The fallback is checked as well, since it comes back through the same call when nothing is
  // configured.
  int v = Backend::RemoteGetInt(key, fallback);
  if (v < 1) {
    Log::Warn(key + " = " + std::to_string(v) + " would divide by zero; read as 1");
    v = 1;
  }
  return v;
}

}  // namespace

// ============================================================ upgrades

std::string LocationUpgrade::Serialise(int currentId, const std::vector<bool>& unlock) {
  // Writes the chosen variant, then one flag per variant, each followed by a comma. Variant 1
  // chosen and alone bought out of three gives "1,0,1,0,". Parse must keep reading the same order.
  std::string s = std::to_string(currentId) + ",";
  for (bool b : unlock) s += b ? "1," : "0,";
  return s;
}

void LocationUpgrade::Parse(const std::string& stored, std::size_t variants, int& currentId,
                            std::vector<bool>& unlock) {
  // Starts from nothing chosen and nothing bought, so pieces that are missing or unreadable leave
  // that state.
  currentId = -1;
  unlock.assign(variants, false);
  const auto pieces = text::Split(stored, ',');
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    auto v = text::ParseInt(pieces[i]);
    if (!v) {
      Log::Warn("Upgrade state \"" + stored + "\": \"" + pieces[i] + "\" is not a number; skipped");
      continue;
    }
    if (i == 0) {
      currentId = *v;
    } else if (i - 1 < variants) {
      // Piece 0 is the choice, so piece i belongs to variant i - 1. Flags beyond the present
      // variants are ignored, and variants added since the state was stored stay locked.
      unlock[i - 1] = *v > 0;
    }
  }
  if (currentId < -1 || currentId >= static_cast<int>(variants)) {
    Log::Warn("Upgrade state \"" + stored + "\" chooses a variant it does not have; none shown");
    currentId = -1;
  }
}

// Joins the parent's name and the upgrade's own, as in "cafe1_floor". Players' purchases are
// stored under it, so renaming either object or moving the upgrade to another parent loses them.
std::string LocationUpgrade::Key() const {
  const GameObject* p = gameObject()->parent();
  return (p ? p->name : std::string()) + "_" + gameObject()->name;
}

// Hides the variants and reads the state but shows nothing; ShowState has to follow, as it does in
// Location::Build.
void LocationUpgrade::Load() {
  for (auto& v : upgrades) SetShown(v, false);
  unlock.assign(upgrades.size(), false);
  currentId = -1;
  if (Backend::HasKey(Key())) Parse(Backend::GetString(Key(), ""), upgrades.size(), currentId, unlock);
}

void LocationUpgrade::ShowState() {
  for (auto& v : upgrades) SetShown(v, false);
  SetShown(deactivate, currentId == -1);
  if (currentId >= 0 && currentId < static_cast<int>(upgrades.size())) SetShown(upgrades[currentId], true);
}

// Changes only what is seen. Neither `currentId` nor the stored state is touched, so ShowState can
// take the preview back.
void LocationUpgrade::Preview(int id) {
  if (id < 0 || id >= static_cast<int>(upgrades.size())) return;
  SetShown(deactivate, false);
  for (std::size_t i = 0; i < upgrades.size(); ++i) SetShown(upgrades[i], static_cast<int>(i) == id);
  GameObject* variant = upgrades[id].get();
  Location* loc = location.get();
  auto* picture = variant ? variant->GetComponent<Image>() : nullptr;
  if (!loc || !loc->effect || !picture) return;
  // The shine: a copy of the effect picture over the variant, fading in.
  GameObject* copy = GameObject::Instantiate(*loc->effect, variant);
  copy->name = "shine";
  copy->localPosition = {};
  copy->localScale = Vec3::One();
  if (auto* rt = copy->GetComponent<RectTransform>()) {
    if (auto* own = variant->GetComponent<RectTransform>()) rt->size = own->size;
  }
  if (auto* img = copy->GetComponent<Image>()) {
    // The copy takes the variant's own picture and size, so it covers the variant exactly, and
    // starts fully transparent.
    img->sprite = picture->sprite;
    img->color.a = 0;
  }
  copy->SetActive(true);
  auto* shine = copy->AddComponent<PreviewShine>();
  shine->target = picture;
  // The variant's own picture is off while the copy fades in, or the fade would not be seen over
  // it. PreviewShine turns it on again.
  picture->enabled = false;
}

// Chooses, unlocks and stores the variant without asking for payment. Callers charge first, or
// know that the variant is already bought.
void LocationUpgrade::Accept(int id) {
  if (id < 0 || id >= static_cast<int>(upgrades.size())) return;
  for (auto& v : upgrades) SetShown(v, false);
  currentId = id;
  SetShown(deactivate, false);
  SetShown(upgrades[id], true);
  // Parse and Load size this list, but an upgrade accepted before either ran would have none to
  // write into.
  if (unlock.size() < upgrades.size()) unlock.resize(upgrades.size(), false);
  unlock[id] = true;
  Backend::SetString(Key(), Serialise(currentId, unlock));
}

// The plain form asks only the upgrades named directly; the recursive one follows their
// requirements too. Empty references are passed over, and no requirements at all count as met.
bool LocationUpgrade::RequirementsMet(bool recursive) const {
  if (!recursive) {
    for (const auto& r : required)
      if (r && !r->Chosen()) return false;
    return true;
  }
  // Begins with this upgrade so that a ring leading back to it ends there.
  std::vector<const LocationUpgrade*> visited{this};
  return MetFrom(visited);
}

// Walks depth first and stops at the first upgrade not chosen. `visited` is shared by the whole
// walk, so an upgrade reached by two ways is followed only once.
bool LocationUpgrade::MetFrom(std::vector<const LocationUpgrade*>& visited) const {
  for (const auto& ref : required) {
    const LocationUpgrade* r = ref.get();
    if (!r) continue;
    if (!r->Chosen()) return false;
    // A chain that comes back to an upgrade already asked is not asked again.
    if (std::find(visited.begin(), visited.end(), r) != visited.end()) continue;
    visited.push_back(r);
    if (!r->MetFrom(visited)) return false;
  }
  return true;
}

void PreviewShine::Update() {
  elapsed += Time::deltaTime();
  shine = elapsed;
  if (auto* img = GetComponent<Image>()) img->color.a = std::clamp(elapsed / kTime, 0.0f, 1.0f);
  if (elapsed >= kTime) {
    // The real picture comes back before the copy goes, so the variant is not missing in between.
    if (target) target->enabled = true;
    GameObject::Destroy(gameObject());
  }
}

// Covers a copy destroyed before its time is up, whose variant would otherwise stay invisible.
void PreviewShine::OnDestroy() {
  if (target) target->enabled = true;
}

// ========================================================== paintbrushes

void Paintbrush::RemapRefs(const RefRemapper& r) {
  r(paint); r(hat); r(paintCheckmark); r(frame); r(button); r(checkmark); r(price); r(priceObj);
  r(initialUpgrade); r(accept); r(cancel); r(yes); r(handAnimation); r(expCount); r(expPerHour);
  r(expPerHourPaintbrush); r(upgrade);
}

int Paintbrush::GetReward(const std::string& location, const std::string& upgradeName) {
  return CollectUpgradeReward(location, upgradeName);
}

// The index decides the kind of payment in Pay: 0 costs coins, 1 costs gems and 2 an advert. For p
// = 100 and three variants this gives 100, 30 and 140; the gem price is a whole division, so p =
// 50 gives 70 / 4 = 17.
std::vector<int> Paintbrush::Prices(int p, std::size_t variants) {
  std::vector<int> out(variants, 0);
  for (std::size_t i = 0; i < variants; ++i) {
    if (i == 0) out[i] = p;
    else if (i == 1) out[i] = (p + 20) / 4;
    else out[i] = Clamped(static_cast<long long>(p) + 20LL * static_cast<long long>(i));
  }
  return out;
}

// Prefers the board the location was built for and falls back to the current one.
GameField* Paintbrush::Board() const {
  Location* loc = upgrade ? upgrade->location.get() : nullptr;
  if (loc && loc->board) return loc->board.get();
  return GameField::instance.get();
}

// Runs on every Location::Build, after the upgrades have their prices and this marker its upgrade,
// since the prices and labels are made from them here.
void Paintbrush::Init(Location& location) {
  const std::string name = location.Name();
  expDivider = Divider(name + "EventExpDivider", expDivider);
  expHrDivider = Divider(name + "EventExpHrDivider", expHrDivider);
  LocationUpgrade* up = upgrade.get();
  if (frame && location.gameObject()->parent()) {
    // Outside the picture the frame no longer moves and scales with it.
    frame->SetParent(location.gameObject()->parent());
    frame->localPosition = {0, 150, 0};
    if (up) frame->name = "frame_" + up->gameObject()->name;
  }
  // A button needs both a colour and a variant, so the shorter list sets the count; spare buttons
  // are hidden below.
  const std::size_t variants = up ? std::min(up->colors.size(), up->upgrades.size()) : 0;
  prices = Prices(up ? up->price : 0, variants);
  // The frame's buttons act only while it is open, not while it shrinks away.
  for (std::size_t i = 0; i < button.size(); ++i) {
    Button* b = button[i].get();
    if (!b) continue;
    b->gameObject()->SetActive(i < variants);
    if (i < variants) {
      if (auto* img = b->GetComponent<Image>()) img->color = up->colors[i];
      const int id = static_cast<int>(i);
      Wire(b, [this, id] { if (showFrame) PreviewVariant(id); });
    }
  }
  // Only the first two variants are paid for with a number; the third is paid with an advert.
  for (std::size_t i = 0; i < price.size() && i < 2 && i < prices.size(); ++i) SetText(price[i], std::to_string(prices[i]));
  // The marker's offers name the first variant's price.
  for (const char* offer : {"yes/price", "initialUpgrade/price"}) {
    GameObject* label = paint && !prices.empty() ? paint->gameObject()->FindChild(offer) : nullptr;
    if (label) SetText(label->GetComponent<Text>(), std::to_string(prices[0]));
  }
  // The hand shows on the "floor" upgrade alone, and only while the tutorial's stored value is 0.
  SetShown(handAnimation, up && up->gameObject()->name == "floor" && Backend::GetInt("TutorialRenovationPlay", 0) == 0);
  Wire(paint, [this] { PaintPressed(); });
  Wire(yes, [this] { YesPressed(); });
  Wire(initialUpgrade, [this] { OutOfStars(); });
  Wire(accept, [this] { if (showFrame) Accept(); });
  Wire(cancel, [this] { if (showFrame) Cancel(); });
}

void Paintbrush::OutOfStars() {
  if (GameField* f = Board()) {
    if (auto* w = f->coinsWindow ? f->coinsWindow->GetComponent<Coins>() : nullptr) w->Show(*f);
  }
}

// Once the first variant is bought, a press opens the frame. Before that it leads to the coins
// window, because Animate switches this button off while the player can afford the first variant
// and offers `yes` instead.
void Paintbrush::PaintPressed() {
  LocationUpgrade* up = upgrade.get();
  // A marker that is going away (a frame is open) takes no presses.
  if (!up || !showPaintbrush) return;
  if (!up->unlock.empty() && up->unlock[0]) {
    ScreenSfx("btn");
    if (Location* loc = up->location.get()) loc->ShowFrame(this);
    return;
  }
  OutOfStars();
}

void Paintbrush::YesPressed() {
  LocationUpgrade* up = upgrade.get();
  if (!up || prices.empty() || !showPaintbrush) return;
  // Sets `active` to 0, which is the variant Accept then buys.
  PreviewVariant(0);
  Accept();
  // True only if the payment went through. The frame is opened after Accept because Accept ends by
  // closing it and clearing the location's active marker.
  if (!up->unlock.empty() && up->unlock[0]) {
    if (Location* loc = up->location.get()) loc->ShowFrame(this);
  }
}

// Opening sets up the outlines, checkmarks and prices from the upgrade's state. Closing only drops
// the flag and any preview; Animate shrinks the frame and deactivates it at size zero.
void Paintbrush::ShowFrame(bool shown) {
  showFrame = shown;
  LocationUpgrade* up = upgrade.get();
  if (shown) {
    if (frame) frame->SetActive(true);
    for (auto& b : button)
      if (b) SetShown(b->gameObject()->FindChild("outline"), false);
    for (std::size_t i = 0; i < checkmark.size(); ++i)
      SetShown(checkmark[i], up && static_cast<int>(i) == up->currentId);
    for (std::size_t i = 0; i < priceObj.size(); ++i)
      SetShown(priceObj[i], !(up && i < up->unlock.size() && up->unlock[i]));
    ScreenSfx("window");
    // Nothing is picked yet, so accepting straight away buys nothing.
    active = -1;
    return;
  }
  RestoreChosen();
}

void Paintbrush::RestoreChosen() {
  if (LocationUpgrade* up = upgrade.get()) up->ShowState();
}

void Paintbrush::PreviewVariant(int i) {
  ScreenSfx("btn");
  // Remembers the pick for Accept; nothing is paid or stored yet.
  active = activePrice = i;
  for (std::size_t k = 0; k < button.size(); ++k)
    if (button[k]) SetShown(button[k]->gameObject()->FindChild("outline"), static_cast<int>(k) == i);
  if (LocationUpgrade* up = upgrade.get()) up->Preview(i);
}

void Paintbrush::Cancel() {
  ShowFrame(false);
  if (LocationUpgrade* up = upgrade.get()) {
    // Markers stay hidden while the location has an active one, so it is released here, but only
    // if it is this one.
    if (Location* loc = up->location.get(); loc && loc->active.get() == this) loc->active.reset();
  }
  active = -1;
  ScreenSfx("btn");
}

// True means that the price has been taken just now and the caller may unlock the variant. False
// covers too little money, an unknown index and the advert, whose result comes later.
bool Paintbrush::Pay(int index) {
  GameField* f = Board();
  // Coins are kept per board under its prefix, while gems use one key for all boards.
  const std::string bp = f ? f->boardPrefix : "";
  const int cost = index >= 0 && index < static_cast<int>(prices.size()) ? prices[index] : 0;
  switch (index) {
    case 0: {
      const std::string key = bp + "Coins";
      if (Backend::GetInt(key, 0) < cost) {
        OutOfStars();
        return false;
      }
      AddTo(key, -static_cast<long long>(cost));
      return true;
    }
    case 1:
      if (Backend::GetInt("Gems", 0) < cost) {
        if (f) f->Message("notenoughgems");
        return false;
      }
      AddTo("Gems", -static_cast<long long>(cost));
      return true;
    case 2: {
      // The answer may come after the screen has gone, so the upgrade is held by a reference that
      // is tested again before use.
      Ref<LocationUpgrade> up(upgrade.get());
      if (!AdManager::IsAdReady("rewardedVideo")) {
        MessageBox::Open("shop", "adisnotready");
        return false;
      }
      MessageBox::Open("watchadupgrade_header", "watchadupgrade_text", [up] {
        AdManager::ShowAd("rewardedVideo", [up](bool watched) {
          if (!watched || !up) return;
          up->Accept(2);
          ScreenSfx("order");
        });
      }, true);
      // The variant is not earned yet. Accept puts the old look back, and the callback accepts
      // variant 2 itself once the advert has been watched.
      return false;
    }
    default:
      return false;
  }
}

// A variant already bought is chosen free of charge; any other goes through Pay. Whatever the
// outcome, the pick is cleared and the frame closes.
void Paintbrush::Accept() {
  ScreenSfx("btn");
  LocationUpgrade* up = upgrade.get();
  const int chosen = active;
  if (up && chosen >= 0 && chosen < static_cast<int>(up->upgrades.size())) {
    if (chosen < static_cast<int>(up->unlock.size()) && up->unlock[chosen]) {
      up->Accept(chosen);
    } else {
      // Read before the upgrade's Accept, which makes it chosen and would hide that this is the
      // first purchase.
      const bool first = !up->Chosen();
      if (Pay(chosen)) {
        up->Accept(chosen);
        ScreenSfx("order");
        if (first && hat) FirstPurchaseReward(chosen);
      } else {
        RestoreChosen();
      }
    }
  }
  active = -1;
  showFrame = false;
  if (up) {
    if (Location* loc = up->location.get(); loc && loc->active.get() == this) loc->active.reset();
  }
}

void Paintbrush::FirstPurchaseReward(int index) {
  GameField* f = Board();
  if (!f) return;
  if (f->boardConfig.empty()) {
    // A board with no configuration gives no points here: the hat shows for 2 seconds, and the
    // coins window opens while the tutorial is unfinished.
    hat->SetActive(true);
    hat->SetParent(f->gameObject(), true);
    Ref<GameObject> shown(hat.get());
    f->waitThenCallback(2, [shown] { if (shown) shown->SetActive(false); });
    if (Backend::GetInt("TutorialRenovationPlay", 0) == 0) ShowCoinsWindow(*f, 1);
    return;
  }
  // The points and the hourly trickle are stored at once; the hat that flies
  // to the level counter only shows them.
  LocationUpgrade* up = upgrade.get();
  const std::string loc = up && up->location ? up->location->Name() : "";
  const int cost = index >= 0 && index < static_cast<int>(prices.size()) ? prices[index] : 0;
  // Whole division: a cost of 95 with a divider of 10 gives 9 points.
  AddTo(f->boardPrefix + "Exp", cost / expDivider);
  AddTo(loc + "_upgrades", 1);
  WriteStoredTime(UpgradeTimeKey(loc, up ? up->gameObject()->name : ""), Backend::currentTime());
  // The hourly value comes from the first variant's price, whichever was bought, and is at least
  // 1: 95 / 100 would give 0 and is stored as 1.
  Backend::SetInt(UpgradeValueKey(loc, up ? up->gameObject()->name : ""),
                  std::max(1, (prices.empty() ? 0 : prices[0]) / expHrDivider));
  Fly(hat->position());
}

// Sends a copy to the level label and destroys it on arrival, so the hat itself stays in place. No
// points are added here.
void Paintbrush::Fly(Vec3 from) {
  GameField* f = Board();
  if (!f || !hat || !f->lvlLabel) return;
  GameObject* copy = GameObject::Instantiate(*hat, f->gameObject());
  copy->SetPosition(from);
  copy->SetActive(true);
  Ref<GameObject> flying(copy);
  copy->AddComponent<TileMove>()->Move(f->lvlLabel->gameObject()->position(), [flying] {
    if (flying) GameObject::Destroy(flying.get());
  }, 1, TileMove::kSpeed);
}

void Paintbrush::CollectHourly() {
  // Asked every frame, but it waits until the time has been received, as the reward depends on
  // elapsed time.
  if (!expPerHour || !Backend::timeRecieved()) return;
  LocationUpgrade* up = upgrade.get();
  if (!up || !up->location) return;
  const int got = GetReward(up->location->Name(), up->gameObject()->name);
  if (got <= 0) return;
  GameField* f = Board();
  AddTo((f ? f->boardPrefix : "") + "Exp", got);
  // The points are already stored; the flight is left out while the board is being played.
  if (f && !f->IsPlaying() && hat) Fly(hat->position());
}

void Paintbrush::Animate(float dt) {
  LocationUpgrade* up = upgrade.get();
  SetShown(paintCheckmark, up && up->Chosen());
  const int first = prices.empty() ? 0 : prices[0];
  if (showPaintbrush) {
    SetText(expCount, "+" + std::to_string(first / expDivider));
    // The same formula as in FirstPurchaseReward, so the promised value matches the stored one.
    // Change both together.
    const std::string hourly =
        "+" + std::to_string(std::max(1, first / expHrDivider)) + " " + Localized("perhour");
    SetText(expPerHour, hourly);
    SetText(expPerHourPaintbrush, hourly);
    scalePaintbrush = std::min(scalePaintbrush + dt, kMarkerMax);
  } else {
    scalePaintbrush = std::max(scalePaintbrush - dt, 0.0f);
  }
  if (paint) {
    GameObject* marker = paint->gameObject();
    // Asks the direct requirements only, so a marker appears once the upgrades named by its own
    // are chosen.
    const bool shown = up && up->RequirementsMet(false) && scalePaintbrush > 0;
    marker->SetActive(shown);
    const float s = GameField::easeInOutBack(scalePaintbrush);
    marker->localScale = {s, s, 1};
    const bool bought = up && !up->unlock.empty() && up->unlock[0];
    GameField* f = Board();
    const int stars = Backend::GetInt((f ? f->boardPrefix : "") + "Coins", 0);
    // An affordable first variant shows `yes` and turns the marker's own button off, so the press
    // goes to the offer. Once the variant is bought, both offers disappear and the marker opens
    // the frame.
    const bool offer = !bought && stars >= first;
    if (yes) SetShown(yes->gameObject(), offer);
    if (initialUpgrade) SetShown(initialUpgrade->gameObject(), !bought);
    paint->interactable = !offer;
  }
  // The size follows a clock that runs both ways, so a frame closed while still growing shrinks
  // from where it is.
  scaleFrame = showFrame ? std::min(scaleFrame + dt, kFrameMax) : std::max(scaleFrame - dt, 0.0f);
  if (frame) {
    const float s = kFrameScale * GameField::easeInOutBack(scaleFrame);
    frame->localScale = {s, s, 1};
    if (scaleFrame <= 0) frame->SetActive(false);
  }
}

void Paintbrush::Update() {
  Animate(Time::deltaTime());
  CollectHourly();
}

// ======================================================== the drag control

void ScrollArea::OnPointerDown(const PointerEvent& e) {
  held = true;
  last = e.position;
}

void ScrollArea::OnPointerUp(const PointerEvent&) { held = false; }

void ScrollArea::Update() {
  if (!held) return;
  // Ends the drag even if the release was not reported to this area.
  if (!Input::GetMouseButton(0)) {
    held = false;
    return;
  }
  const Vec3 p = Input::mousePosition();
  if (location && p.x != last.x) location->Drag(p.x - last.x);
  // Moved on every frame, so Drag receives the step since the last frame and not the whole
  // distance.
  last = p;
}

// ============================================================ location

int Location::UpgradePrice(int start, int increase, int k) {
  // With start 50 and increase 15, upgrades 0 to 3 come to 50, 65, 80 and 95, rounded down to 50,
  // 60, 80 and 90. Nothing costs less than 10, even with a negative increase.
  const long long e = static_cast<long long>(start) + static_cast<long long>(k) * increase;
  const long long rounded = e >= 0 ? e / 10 * 10 : -((-e + 9) / 10 * 10);
  return Clamped(std::max<long long>(rounded, 10));
}

// May run again to refresh states and prices. Finding the upgrades, noting the resting place and
// making the markers happen only the first time, or markers would double and a moved picture would
// become its own starting point.
void Location::Build(GameField& field) {
  board = &field;
  const std::string name = Name();
  startPrice = Backend::RemoteGetInt(name + "StartPrice", startPrice);
  priceIncrease = Backend::RemoteGetInt(name + "PriceIncrease", priceIncrease);
  if (!built_) {
    upgrades.clear();
    std::vector<LocationUpgrade*> found;
    gameObject()->GetComponentsInChildren<LocationUpgrade>(found, true);
    for (auto* u : found) upgrades.emplace_back(u);
    startOffset = gameObject()->localPosition;
    startScale = gameObject()->localScale;
  }
  for (auto& u : upgrades) {
    if (!u) continue;
    u->location = this;
    u->Load();
    u->ShowState();
  }
  const long long active = Backend::GetInt(field.boardPrefix + "ActiveLocation", 0);
  // The start price grows with the active location: 50 at location 2 becomes 50 * 3 = 150. A
  // configured value under the underscore key replaces the whole product.
  const int s = Backend::RemoteGetInt(name + "_StartPrice", Clamped(static_cast<long long>(startPrice) * (active + 1)));
  const int p = Backend::RemoteGetInt(name + "_PriceIncrease", priceIncrease);
  for (std::size_t k = 0; k < upgrades.size(); ++k)
    if (upgrades[k]) upgrades[k]->price = UpgradePrice(s, p, static_cast<int>(k));
  if (!built_ && paintbrush) {
    for (auto& u : upgrades) {
      if (!u) continue;
      GameObject* pb = GameObject::Instantiate(*paintbrush, gameObject());
      pb->name = "paintbrush_" + u->gameObject()->name;
      pb->localScale = {1.5f, 1.5f, 1};
      // The marker is a child of the picture, like the upgrade, so the two positions can be added
      // directly.
      pb->localPosition = u->gameObject()->localPosition + u->markerOffset;
      pb->SetActive(true);
      auto* brush = pb->GetComponent<Paintbrush>();
      if (!brush) continue;
      brush->upgrade = u.get();
      pbList.emplace_back(brush);
    }
  }
  for (auto& pb : pbList)
    if (pb) pb->Init(*this);
  if (scrollArea) {
    auto* area = scrollArea->GetComponent<ScrollArea>();
    if (!area) area = scrollArea->AddComponent<ScrollArea>();
    area->location = this;
    if (auto* b = scrollArea->GetComponent<Button>()) b->transition = false;
  }
  // No count of zero or more equals this, so the next UpdateLocation tests the stars anew.
  prevCoins = -1;
  built_ = true;
}

void Location::ShowFrame(Paintbrush* pb) {
  if (!pb) return;
  // One frame at a time: another one closes with its preview.
  if (active && active.get() != pb) active->ShowFrame(false);
  active = pb;
  pb->ShowFrame(true);
  // Brings the marker to the middle: at x = 300 and a scale of 1.2 the offset becomes -360.
  // UpdateLocation then eases the picture there.
  startOffset.x = -pb->gameObject()->localPosition.x * gameObject()->localScale.x;
  startOffset.z = 0;
  GameField* f = board ? board.get() : GameField::instance.get();
  // Opening a frame counts as having seen the notice; UpdateLocation raises it again only when the
  // stars change.
  Backend::SetInt((f ? f->boardPrefix : "") + "MapNotification", 0);
}

void Location::HideFrames() {
  for (auto& pb : pbList)
    if (pb && pb->showFrame) pb->ShowFrame(false);
  active.reset();
}

bool Location::IsShowingFrame() const { return static_cast<bool>(active); }

int Location::UpgradesCount() const {
  int n = 0;
  for (const auto& u : upgrades) n += u && u->Chosen();
  return n;
}

void Location::Drag(float dx) {
  if (IsShowingFrame()) return;
  // Turns screen pixels into units of a 1024 wide canvas: on a screen 2048 wide, 100 pixels move
  // the picture 50 units. Only the target moves, and UpdateLocation eases the picture after it.
  startOffset.x += dx * 1024.0f / Screen::width;
}

// Looks only at upgrades without a choice so far and asks their whole chain of requirements.
bool Location::CanAffordAnUpgrade(int stars) const {
  for (const auto& u : upgrades)
    if (u && !u->Chosen() && u->RequirementsMet(true) && u->price <= stars) return true;
  return false;
}

void Location::UpdateLocation(GameField& field) {
  const float dt = Time::deltaTime();
  // 1. Stars test.
  const int stars = Backend::GetInt(field.boardPrefix + "Coins", 0);
  if (stars != prevCoins) {
    // Testing only on a change keeps a notice that ShowFrame cleared from returning in the next
    // frame.
    prevCoins = stars;
    if (CanAffordAnUpgrade(stars)) Backend::SetInt(field.boardPrefix + "MapNotification", 1);
  }
  // 2. Paintbrushes and the open frame.
  const bool renovating = IsShown(field.renovationBack.get());
  const bool playing = field.IsPlaying();
  for (auto& pb : pbList)
    if (pb) pb->showPaintbrush = !playing && !active && renovating;
  // An open frame closes when the renovation view is left, and also on a board without
  // configuration while the tutorial is unfinished.
  if (active && (!renovating || (field.boardConfig.empty() && Backend::GetInt("TutorialRenovationPlay", 0) == 0))) {
    active->ShowFrame(false);
    active.reset();
  }
  // 3. The picture.
  GameObject* pic = gameObject();
  if (playing) {
    pic->localPosition = Ease(pic->localPosition, playOffset, 5 * dt);
    pic->localScale = Ease(pic->localScale, playScale, 4 * dt);
    HideFrames();
  } else {
    // Never show past the picture's edges: the rest follows 2 units a frame.
    if (left && left->position().x > 0) {
      pic->localPosition.x -= 2;
      // The target moves along with the picture, or the easing below would pull it back past the
      // edge.
      startOffset.x = pic->localPosition.x;
    } else if (right && right->position().x < Screen::width) {
      pic->localPosition.x += 2;
      startOffset.x = pic->localPosition.x;
    }
    pic->localPosition = Ease(pic->localPosition, startOffset, 10 * dt);
    pic->localScale = Ease(pic->localScale, startScale, 5 * dt);
  }
  // 4. Dragging only while the board is not played.
  if (scrollArea) {
    if (auto* area = scrollArea->GetComponent<ScrollArea>()) area->enabled = !playing;
  }
  // The picture is the board's backdrop, the renovation view, and on an
  // event board the location view; it gives way to the story's locations.
  const bool shown = playing || renovating || showInLocationView;
  // A steady fade that ends: a picture given way is not drawn at all.
  if (auto* g = pic->GetComponent<CanvasGroup>()) {
    g->alpha = std::clamp(g->alpha + (shown ? 3 : -3) * dt, 0.0f, 1.0f);
    // Touches follow the wanted state at once, so a picture still fading out no longer catches
    // them.
    g->blocksRaycasts = shown;
  }
}

void Location::Update() {
  GameField* f = board ? board.get() : GameField::instance.get();
  if (!f) return;
  // Builds on the first frame that has a board if nobody has called Build before.
  if (!built_) Build(*f);
  UpdateLocation(*f);
}

void Location::RemapRefs(const RefRemapper& r) {
  r(paintbrush); r(effect); r(scrollArea); r(left); r(right); r(upgrades); r(pbList); r(active); r(board);
}

}  // namespace mc::renovation
