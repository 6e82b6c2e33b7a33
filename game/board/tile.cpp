// Items: configuration, use, recharge and their per-frame animation.
#include "game/board/tile.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/text_util.h"
#include "engine/ui/ui.h"
#include "game/board/field_cell.h"
#include "game/board/game_field.h"
#include "game/board/tile_move.h"
#include "game/services/backend.h"
#include "game/services/game_events.h"

namespace mc {
namespace {
// Runs an item through its life on the board: configuration, tap, recharge, flight into a cell and
// removal. Init sets the limits from remote keys, and Tap sends the item to the loot, collectible
// or generator path, each of which changes the stored counters or the board and then saves. Update
// polls the recharge clock each frame, then drives either the flight or the resting scale.
// rechargeEnd ties the parts together: it marks a running recharge, is written as text by a
// generator's last charge and is read back each frame.
constexpr float kPi = std::numbers::pi_v<float>;

// Minutes of unlimited energy an "unlimenergy" collectible gives by level.
int UnlimitedMinutes(int level) {
  // A level outside 1 to 5 adds no minutes, so Credit writes back the end time it started from.
  switch (level) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 7;
    case 4: return 15;
    case 5: return 60;
    default: return 0;
  }
}
}  // namespace

// ------------------------------------------------------------ helpers

bool Tile::InBubble() const { return bubble && bubble->alive(); }

// The walk starts at the parent and takes the nearest match. During a flight the item hangs above
// the grid, so its destination cell is found through toParent, not here.
FieldCell* Tile::Cell() const {
  for (GameObject* o = gameObject()->parent(); o; o = o->parent())
    if (auto* c = o->GetComponent<FieldCell>()) return c;
  return nullptr;
}

Image* Tile::image() const { return gameObject()->GetComponent<Image>(); }

// Fills the energy without looking at rechargeEnd, so a stored energy has to be restored after
// this call, not before.
void Tile::Show() {
  gameObject()->SetActive(true);
  currentEnergy = maxEnergy;
}

const std::string& Tile::SetRechargeEnd(const std::string& stamp) {
  // An empty stamp is valid and means that no recharge runs; it passes without a warning.
  if (stamp.empty() || DateTime::ParseStamp(stamp)) {
    rechargeEnd = stamp;
  } else {
    Log::Warn("Recharge end \"" + stamp + "\" of " + gameObject()->name +
              " is not a date-time stamp; read as none");
    rechargeEnd.clear();
  }
  return rechargeEnd;
}

// Reads maxEnergy and rechargeTimer, so the configured values must be in place before a record is
// restored.
void Tile::RestoreStored(int energy, const std::string& end, bool rechargeWhenEmpty) {
  const std::string& n = gameObject()->name;
  // A negative maximum would give std::clamp a lower bound above its upper one, which is
  // undefined.
  const int most = std::max(maxEnergy, 0);
  // With a maximum of 10, a stored 12 becomes 10 and a stored -3 becomes 0.
  if (energy < 0 || energy > most) {
    const int kept = std::clamp(energy, 0, most);
    Log::Warn("Stored energy " + std::to_string(energy) + " of " + n + " is outside 0.." +
              std::to_string(most) + "; read as " + std::to_string(kept));
    energy = kept;
  }
  // Must precede the next test: a malformed stamp is cleared here and then counts as no running
  // recharge, so an empty generator can still get a new one.
  SetRechargeEnd(end);
  if (rechargeWhenEmpty && energy == 0 && maxEnergy > 0 && rechargeEnd.empty() && rechargeTimer > 0)
    rechargeEnd = Backend::currentTime().AddMinutes(rechargeTimer).ToStamp();
  currentEnergy = energy;
  // The counter shows currentEnergy, so it is refreshed only after the corrected value is stored.
  UpdateSpecialEnergy();
  if (!rechargeEnd.empty()) StartRecharge();
}

bool Tile::IsLoot() const {
  return tileName == "chest" || tileName == "card" || tileName == "cardqueen" ||
         tileName == "chestqueen";
}

bool Tile::IsFlyingAway() const {
  // The unchecked cast holds because UseCollectible stores nothing but a TileMove in flight_. A
  // finished flight answers false.
  auto* tm = static_cast<TileMove*>(flight_.get());
  return tm && tm->flying();
}

std::optional<DateTime> Tile::RechargeEndTime() const {
  // UpdateRecharge asks every frame, so the text is parsed again only when it differs from the
  // last one. Comparing the text also catches code that assigns the public rechargeEnd directly.
  if (parsedEndText_ != rechargeEnd) {
    parsedEndText_ = rechargeEnd;
    parsedEnd_ = DateTime::ParseStamp(rechargeEnd);
  }
  return parsedEnd_;
}

// A Ref member added to the class must be listed here as well. The configuration slot is left out
// on purpose: copies share it, and its list points at templates.
void Tile::RemapRefs(const RefRemapper& r) {
  r(checkmark);
  r(bag);
  r(_energy);
  r(timerIcon);
  r(_specialEnergy);
  r(bubble);
  r(container);
  r(containerOnEndEnergy);
  r(specialEnergy);
  r(toParent);
  r(darkImage);
  r(board);
  r(flight_);
}

// ------------------------------------------------------ configuration

// What Init read (the item's values, the configuration, the catalogue) and
// what it gave.
struct Tile::Configured {
  // In.
  std::uint64_t config = 0;
  // Compared by address only, never dereferenced, like the container pointers below.
  const GameField* field = nullptr;
  bool availableForOrder = false, energy = false;
  int minLvlForOrder = 0, maxEnergy = 0, rechargeTimer = 0;
  std::vector<const Tile*> container;
  int generatorLvl = 0;  // of the catalogue, when the result is a generator
  // Out.
  struct {
    bool availableForOrder = false, energy = false;
    int minLvlForOrder = 0, maxEnergy = 0, rechargeTimer = 0;
    // Kept apart from the list so that a reuse can tell "leave the item's own container" from
    // "replace it".
    bool container = false;  // the configuration gave a container list
    std::vector<Ref<Tile>> list;
  } out;

  // Compares the item's present values with those recorded before Configure ran. An item whose
  // values Configure changed therefore no longer matches on a second Init and is worked out again;
  // a fresh copy with the starting values does match.
  bool SameIn(const Tile& t, std::uint64_t cfg, const GameField& f) const {
    if (config != cfg || field != &f || availableForOrder != t.availableForOrder ||
        energy != t.energy || minLvlForOrder != t.minLvlForOrder || maxEnergy != t.maxEnergy ||
        rechargeTimer != t.rechargeTimer || container.size() != t.container.size())
      return false;
    for (std::size_t i = 0; i < container.size(); ++i)
      if (container[i] != t.container[i].get()) return false;
    for (const auto& r : out.list)
      if (!r) return false;  // a template of the list went
    return true;
  }
};

struct Tile::ConfiguredSlot {
  std::optional<Configured> last;
};

Tile::Tile() : configured_(std::make_shared<ConfiguredSlot>()) {}

// Reuses the shared answer when the inputs match, otherwise runs Configure and records both sides.
// Either way the item ends with the same values.
void Tile::Init(GameField& field) {
  const std::uint64_t config = Backend::ConfigRevision();
  ConfiguredSlot* slot = configured_.get();
  if (slot && slot->last && slot->last->SameIn(*this, config, field)) {
    const Configured& c = *slot->last;
    // The catalogue's generator levels follow the templates' own values.
    if (!c.out.energy || field.TileGeneratorLvl(gameObject()->name) == c.generatorLvl) {
      availableForOrder = c.out.availableForOrder;
      minLvlForOrder = c.out.minLvlForOrder;
      energy = c.out.energy;
      maxEnergy = c.out.maxEnergy;
      rechargeTimer = c.out.rechargeTimer;
      // Configure applies the same cap; it is repeated because currentEnergy belongs to the single
      // item and is not part of the shared answer.
      if (currentEnergy > maxEnergy) currentEnergy = maxEnergy;
      if (c.out.container) container = c.out.list;
      return;
    }
  }
  // The inputs have to be copied before Configure runs, since it overwrites the very same members.
  Configured c;
  c.config = config;
  c.field = &field;
  c.availableForOrder = availableForOrder;
  c.energy = energy;
  c.minLvlForOrder = minLvlForOrder;
  c.maxEnergy = maxEnergy;
  c.rechargeTimer = rechargeTimer;
  c.container.reserve(container.size());
  for (const auto& r : container) c.container.push_back(r.get());
  const bool listed = Configure(field);
  c.generatorLvl = energy ? field.TileGeneratorLvl(gameObject()->name) : 0;
  c.out.availableForOrder = availableForOrder;
  c.out.minLvlForOrder = minLvlForOrder;
  c.out.energy = energy;
  c.out.maxEnergy = maxEnergy;
  c.out.rechargeTimer = rechargeTimer;
  c.out.container = listed;
  if (listed) c.out.list = container;
  if (!configured_) configured_ = std::make_shared<ConfiguredSlot>();
  // The slot is shared, so the other copies of this item see the new answer on their next Init.
  configured_->last = std::move(c);
}

// Each key is read with the current value as its default, so a missing key changes nothing. The
// container is replaced only when the list names at least one known item.
bool Tile::Configure(GameField& field) {
  const std::string& n = gameObject()->name;
  // Every item of a loading board asks for its keys: one buffer serves them
  // all instead of a new string per key.
  thread_local std::string key;
  // Every call overwrites the one buffer and returns a reference to it, so a result must be used
  // up before the next call.
  auto k = [&](std::string_view head, std::string_view tail) -> const std::string& {
    key.assign(head);
    key += tail;
    return key;
  };
  availableForOrder = Backend::RemoteGetBool(k(n, "_canorder"), availableForOrder);
  minLvlForOrder = Backend::RemoteGetInt(k(n, "_lvl"), minLvlForOrder);
  energy = Backend::RemoteGetBool(k(n, "_isenergy"), energy);
  if (energy) {
    const int g = field.TileGeneratorLvl(n);
    const std::string gs = std::to_string(g);
    // Two or more container entries select the larger defaults. At level 3 that is 150 energy and
    // 30 minutes, against 30 energy and 6 minutes for a shorter container.
    if (container.size() >= 2) {
      maxEnergy = Backend::RemoteGetInt(k("gentools_" + gs, "_energy"), 50 * g);
      rechargeTimer = Backend::RemoteGetInt(k("gentools_" + gs, "_timer"), 10 * g);
    } else {
      maxEnergy = Backend::RemoteGetInt(k("gen_" + gs, "_energy"), 10 * g);
      rechargeTimer = Backend::RemoteGetInt(k("gen_" + gs, "_timer"), 2 * g);
    }
  }
  // Read after the level-based keys, with their result as the default, so a key for this very item
  // wins over them.
  maxEnergy = Backend::RemoteGetInt(k(n, "_energy"), maxEnergy);
  rechargeTimer = Backend::RemoteGetInt(k(n, "_timer"), rechargeTimer);
  if (currentEnergy > maxEnergy) currentEnergy = maxEnergy;
  const std::string list = Backend::RemoteGetString(k(n, "_container"), "");
  if (list.empty()) return false;
  std::vector<Ref<Tile>> found;
  for (const auto& piece : text::Split(list, ','))
    if (Tile* t = field.FindTile(piece)) found.emplace_back(t);
  // A list whose names are all unknown keeps the present container instead of leaving the
  // generator with nothing to give.
  if (found.empty()) return false;
  container = std::move(found);
  return true;
}

// -------------------------------------------------------------- use

bool Tile::Tap(GameField& field) {
  // An item in a bubble is not used by a tap and stays on the board.
  if (InBubble()) return true;
  if (HasAddScript()) return IsLoot() ? OpenAsLoot(field) : UseCollectible(field);
  return UseGenerator(field);
}

// Looks at the word before the first colon of each comma-separated entry: "add:5" counts,
// "address:5" does not.
bool Tile::HasAddScript() const {
  for (const auto& entry : text::Split(script, ',')) {
    auto parts = text::Split(entry, ':');
    if (!parts.empty() && parts[0] == "add") return true;
  }
  return false;
}

// Hide only starts the shrinking, so the item still exists when it is handed to OpenLootBox.
// ShrinkAway saves again once the item is off the board.
bool Tile::OpenAsLoot(GameField& field) {
  field.Sfx("order");
  Hide();
  field.OpenLootBox(this);
  field.Save();
  field.Vibrate(true);
  return false;
}

// The tests are not exclusive and the last match wins: a name with both "coin" and "gem" flies to
// the gems counter.
Vec3 Tile::CounterPosition(const GameField& field) const {
  const std::string& n = gameObject()->name;
  Vec3 target;  // the world origin when no counter matches
  auto at = [](const Ref<Text>& label, Vec3 fallback) {
    return label ? label->gameObject()->position() : fallback;
  };
  if (text::Contains(n, "xp") || text::Contains(n, "ticket")) target = at(field.lvlLabel, target);
  if (text::StartsWith(n, "energy")) target = at(field.energyLabel, target);
  if (text::Contains(n, "coin")) target = at(field.coinsLabel, target);
  if (text::Contains(n, "gem")) target = at(field.gemsLabel, target);
  return target;
}

bool Tile::UseCollectible(GameField& field) {
  field.Sfx("order");
  // Taken off the board first, so that the save below no longer contains an item whose value has
  // already been credited.
  field.DetachToBoard(this);
  auto* move = gameObject()->GetComponent<TileMove>();
  if (!move) move = gameObject()->AddComponent<TileMove>();
  // From the start of the flight this makes UpdateScale stand back; otherwise it would overwrite
  // the scale that TileMove sets.
  flight_ = move;
  // Credited now, with the board saved without it: the flight only shows
  // where the value went, so a game that ends during it loses nothing.
  Credit(field);
  // The callback runs later, when the item may already be gone, so it holds a Ref and checks it
  // instead of keeping a raw pointer.
  Ref<Tile> self(this);
  move->Move(CounterPosition(field), [self] {
    if (Tile* t = self.get()) GameObject::Destroy(t->gameObject());
  }, 0.1f, 1);
  field.Save();
  if (!Backend::DisableVibrateOnSpawnAndroid) field.Vibrate(true);
  field.SetUpdateOrders();
  return false;
}

// Independent tests again, so a name that matches several words is credited for each. Experience
// and coins are kept per board under its prefix, while energy and gems are common to all boards.
void Tile::Credit(GameField& field) {
  const std::string& n = gameObject()->name;
  const int v = field.TileValue(n);
  const std::string& bp = field.boardPrefix;
  if (text::Contains(n, "xp") || text::Contains(n, "ticket"))
    Backend::SetInt(bp + "Exp", Backend::GetInt(bp + "Exp", 0) + v);
  if (text::StartsWith(n, "energy")) Backend::SetInt("Energy", Backend::GetInt("Energy", 0) + v);
  if (text::Contains(n, "coin")) Backend::SetInt(bp + "Coins", Backend::GetInt(bp + "Coins", 0) + v);
  if (text::Contains(n, "gem")) {
    Backend::SetInt("Gems", Backend::GetInt("Gems", 0) + v);
    GameEvents::Event("get_hard", std::to_string(v), "board", "");
  }
  if (text::Contains(n, "unlimenergy")) {
    // Time is added to a readable stored end, otherwise to the present time. A level 3 item moves
    // a stored end of 10:00 to 10:07.
    DateTime end = Backend::currentTime();
    if (Backend::HasKey("UnlimEnergy")) {
      const std::string stored = Backend::GetString("UnlimEnergy", "");
      if (auto s = DateTime::ParseStamp(stored)) {
        end = *s;
      } else {
        Log::Warn("UnlimEnergy \"" + stored + "\" is not a date-time stamp; counted from now");
      }
    }
    end = end.AddMinutes(UnlimitedMinutes(field.TileLvl(n)));
    Backend::SetString("UnlimEnergy", end.ToStamp());
  }
}

// All refusals come before the spawn and return true with nothing spent; the costs are taken only
// after an item has appeared.
bool Tile::UseGenerator(GameField& field) {
  if (container.empty() || !energy) return true;
  const bool unlimited = Backend::HasKey("UnlimEnergy");
  // A generator with a specialEnergy list neither needs nor spends the player's energy, here and
  // at the deduction below.
  if (Backend::GetInt("Energy", 0) < 1 && !unlimited && specialEnergy.empty()) {
    field.screen->ShowEnergyWindow();
    return true;
  }
  if (currentEnergy < 1) {
    if (!rechargeEnd.empty()) field.Message("charging");
    if (!descNoEnergy.empty()) field.Message(descNoEnergy);
    return true;
  }
  auto candidates = field.Candidates(container);
  if (candidates.empty()) return true;
  const std::string stepKey = gameObject()->name + "Step";
  const int n = static_cast<int>(candidates.size());
  int pick;
  // A determinatated generator steps through the candidates in order. The step is stored under the
  // item name, so generators of the same name share it: step 7 of 3 candidates picks index 1.
  if (determinatated) {
    pick = Backend::GetInt(stepKey, 0) % n;
    // The remainder of a negative number is negative in C++; -1 of 3 would index before the start
    // and becomes 2.
    if (pick < 0) pick += n;
  } else {
    pick = Random::Range(0, n);
  }
  // A failed spawn leaves energy, charge, tutorial and step untouched, so the same tap can be
  // tried again.
  if (!field.Spawn(gameObject()->position(), candidates[pick], containerLocked, 100, 1)) {
    field.Message("");
    return true;
  }
  field.Vibrate(true);
  field.Sfx("box");
  if (!unlimited && energy && specialEnergy.empty())
    Backend::SetInt("Energy", Backend::GetInt("Energy", 0) - 1);
  switch (field.TutorialStep()) {
    case 1: field.AdvanceTutorial(2); break;
    case 3: field.AdvanceTutorial(4); break;
    case 9: field.CompleteTutorial(); break;
    default: break;
  }
  // Advanced only after a successful spawn, so no candidate is skipped.
  if (determinatated) Backend::SetInt(stepKey, Backend::GetInt(stepKey, 0) + 1);
  --currentEnergy;
  UpdateSpecialEnergy();
  if (currentEnergy >= 1) return Used(field, true);
  // The last charge can give one extra item, drawn at random; an empty reference in the list gives
  // none.
  if (!containerOnEndEnergy.empty()) {
    Tile* end = containerOnEndEnergy[Random::Range(0, static_cast<int>(containerOnEndEnergy.size()))].get();
    if (end) field.Spawn(gameObject()->position(), end, false, 100, 1);
  }
  // Without a recharge time an emptied generator is used up and leaves the board, unless it has a
  // specialEnergy list, which keeps it there empty.
  if (rechargeTimer <= 0) {
    if (!specialEnergy.empty()) return Used(field, true);
    Hide();
    return Used(field, false);
  }
  // Set before Used saves, so the stored board already holds the end of the recharge.
  rechargeEnd = Backend::currentTime().AddMinutes(rechargeTimer).ToStamp();
  StartRecharge();
  field.UpdateInfo(this);
  return Used(field, true);
}

// Passes `stays` through, so that UseGenerator can return the result of Tap directly.
bool Tile::Used(GameField& field, bool stays) {
  // An item that leaves is saved by the tap once it is off the board.
  if (stays) field.Save();
  field.SetUpdateOrders();
  return stays;
}

// ----------------------------------------------------------- recharge

void Tile::StartRecharge() {
  // An existing shade means that the recharge is already shown; a second call would stack another
  // one on top.
  if (darkImage || !energy) return;
  if (_energy) _energy->SetActive(false);
  if (timerIcon) timerIcon->SetActive(true);
  GameObject* shade = GameObject::Create("Shade", gameObject());
  auto* rt = shade->AddComponent<RectTransform>();
  auto* img = shade->AddComponent<Image>();
  if (Image* own = image()) {
    img->sprite = own->sprite;
    if (auto* ownRt = gameObject()->GetComponent<RectTransform>()) rt->size = ownRt->size;
  }
  img->color = Color(0.4f, 0.4f, 0.5f, 0.5f);
  // The shade covers the item and must not catch the pointer, which has to reach the cell
  // underneath.
  img->raycastTarget = false;
  img->SetNativeSize();
  shade->localScale = Vec3::One();
  shade->localPosition = {};
  shade->SetAsFirstSibling();
  darkImage = img;
}

void Tile::EndRecharge() {
  // With neither a shade nor an end time nothing is running; going on would refill a generator for
  // free.
  if (!darkImage && rechargeEnd.empty()) return;
  rechargeEnd.clear();
  if (Image* shade = darkImage.get()) {
    shade->gameObject()->SetActive(false);
    GameObject::Destroy(shade->gameObject());
  }
  // Must be emptied, or the next StartRecharge would take the shade as still present and show
  // none.
  darkImage.reset();
  currentEnergy = maxEnergy;
  if (_energy) _energy->SetActive(true);
  if (timerIcon) timerIcon->SetActive(false);
  UpdateSpecialEnergy();
}

// Missing and unreadable stamps both give 0, the same as a recharge that has run out.
float Tile::RemainTime() const {
  if (rechargeEnd.empty()) return 0;
  auto end = RechargeEndTime();
  if (!end) return 0;
  return static_cast<float>(std::max(0.0, end->SecondsSince(Backend::currentTime())));
}

void Tile::UpdateSpecialEnergy() {
  if (!_specialEnergy) return;
  auto* label = _specialEnergy->GetComponentInChildren<Text>(true);
  if (!label) return;
  label->text = std::to_string(currentEnergy);
  label->color = currentEnergy <= 0 ? Color::Red() : Color::Green();
}

// ------------------------------------------------------- shrink-away

void Tile::Hide() {
  // Also stops a shrink already under way, so a second Hide starts over instead of leaving two
  // routines that both destroy the item.
  StopAllRoutines();
  // Keeps UpdateScale from writing the scale while the routine shrinks it.
  animating = true;
  StartRoutine(ShrinkAway());
}

Routine Tile::ShrinkAway() {
  float v = 1;
  for (;;) {
    co_await FixedStep();
    if (v < 0) break;
    gameObject()->localScale = {v, v, 1};
    if (Image* img = image()) img->color.a = v;
    // Falls by 2 per second of fixed steps, so the scale and the opacity go from 1 to 0 in about
    // half a second.
    v -= 2 * Time::fixedDeltaTime;
  }
  gameObject()->localScale = {0, 0, 1};
  GameField* field = board ? board.get() : GameField::instance.get();
  // Forgotten by the board and detached before the save at the end, so that the stored board no
  // longer holds the item.
  if (field) field->ForgetTile(this);
  gameObject()->SetParent(nullptr);
  animating = false;
  GameObject::Destroy(gameObject());
  if (GameField* current = GameField::instance.get()) current->Save();
}

// ------------------------------------------------------------ frame

void Tile::Start() {
  // Starts at nothing and lets UpdateScale grow it to full size in a quarter of a second. Items
  // with disableDrag are skipped there, so a zero scale would stay for good.
  if (!disableDrag) {
    scale = 0;
    gameObject()->localScale = {0, 0, 1};
  }
  if (Image* img = image()) img->SetNativeSize();
}

void Tile::Update() {
  const float dt = Time::deltaTime();
  UpdateRecharge();
  if (moving) {
    UpdateFlight(dt);
  } else {
    UpdateScale(dt);
  }
}

void Tile::UpdateRecharge() {
  // Until the time has been received no recharge is ended or restarted.
  if (rechargeEnd.empty() || !Backend::timeRecieved()) return;
  auto end = RechargeEndTime();
  const DateTime now = Backend::currentTime();
  if (!end) {
    // Only stored text can be malformed, and entry points check it; restart
    // rather than hand out a free refill.
    Log::Warn("Recharge end of " + gameObject()->name + " unreadable; the recharge restarts");
    // With no recharge time there is nothing to restart, so the generator is filled instead of
    // staying stuck.
    if (rechargeTimer > 0) {
      rechargeEnd = now.AddMinutes(rechargeTimer).ToStamp();
    } else {
      EndRecharge();
    }
    return;
  }
  if (now < *end) {
    if (!timerIcon) return;
    GameObject* icon = timerIcon->FindChild("icon1");
    Image* fill = icon ? icon->GetComponent<Image>() : nullptr;
    if (!fill) return;
    // Minutes to seconds: with a timer of 10 and 150 seconds left, the fill is 150 / 600 = 0.25.
    const double total = rechargeTimer * 60.0;
    const double left = end->SecondsSince(now);
    // A recharge time of 0 (from configuration) shows a full timer.
    fill->fillAmount = total > 0 ? static_cast<float>(std::clamp(left / total, 0.0, 1.0)) : 1.0f;
    return;
  }
  EndRecharge();
  GameField* field = board.get();
  if (field && field->infoTile.get() == this) field->UpdateInfo(this);
}

void Tile::UpdateFlight(float dt) {
  // At a moveTimescale of 1 the flight lasts a quarter of a second.
  t += dt * 4 * moveTimescale;
  if (t >= 1) {
    Land();
  } else {
    // The sine is 0 at both ends and 1 half way, so the arc leaves and meets the straight line
    // exactly.
    gameObject()->SetPosition(from + (to - from) * t + Vec3::Up() * (std::sin(kPi * t) * amplitude));
  }
  // Held at 0.9 in the air; UpdateScale grows the last tenth after the landing.
  scale = std::min(scale + 4 * dt, 0.9f);
  gameObject()->localScale = {scale, scale, 1};
}

void Tile::Land() {
  moving = false;
  t = 1;
  FieldCell* cell = toParent.get();
  toParent.reset();
  // The target cell went away during the flight: the item is put at the end point and keeps its
  // present parent.
  if (!cell) {
    gameObject()->SetPosition(to);
    return;
  }
  // Gives back the reservation made in Move before the item becomes the cell's child.
  cell->Release(this);
  gameObject()->SetParent(cell->gameObject());
  gameObject()->localPosition = offset;
  // Only now does the item count as the board's: the orders, the
  // checkmarks and the hints see it from the next frame on, whatever
  // brought it (a drop, a merge bonus, storage, the inventory, a return).
  if (GameField* f = board.get()) f->SetUpdateOrders();
}

void Tile::UpdateScale(float dt) {
  if (disableDrag || animating || IsFlyingAway()) return;
  scale = std::min(scale + 4 * dt, 1.0f);
  // Jelly's 1 runs out in a third of a second as one swell of up to 0.1. Hint's 3 takes 1.5
  // seconds and, without fabs, swells, shrinks and swells again.
  jellyTime = std::max(0.0f, jellyTime - 3 * dt);
  hintTime = std::max(0.0f, hintTime - 2 * dt);
  float breathing = 0;
  if (energy && currentEnergy >= 1)
    breathing = std::fabs(std::sin(2 * static_cast<float>(Time::time()))) * 0.1f;
  const float s = scale + breathing + std::fabs(std::sin(kPi * jellyTime) * 0.1f) +
                  std::sin(kPi * hintTime) * 0.1f;
  gameObject()->localScale = {s, s, 1};
}

// ------------------------------------------------------------ flight

void Tile::Move(Vec3 from_, Vec3 to_, float amplitude_, float moveTimescale_) {
  // The caller must have parented the item to the destination cell already; that cell is the
  // target, whatever `to_` says.
  FieldCell* cell = Cell();
  if (!cell) {
    Log::Warn("Move: " + gameObject()->name + " is not in a cell; no flight");
    return;
  }
  // A new flight replaces one under way: its old target is free again.
  if (FieldCell* old = toParent.get(); old && old != cell) old->Release(this);
  moving = true;
  moveTimescale = moveTimescale_;
  from = from_;
  to = to_;
  t = 0;
  // Scales the height of the arc to the screen: 2500 high keeps the given amplitude, 1250 halves
  // it.
  amplitude = Screen::height * amplitude_ / 2500.0f;
  toParent = cell;
  cell->Reserve(this);
  GameObject* grid = cell->gameObject()->parent();
  GameObject* above = grid ? grid->parent() : nullptr;
  // Lifted out of the cell and the grid for the flight; toParent remembers where Land has to put
  // it back.
  if (above) gameObject()->SetParent(above);
  gameObject()->localScale = Vec3::One();
  gameObject()->SetPosition(from);
}

}  // namespace mc
