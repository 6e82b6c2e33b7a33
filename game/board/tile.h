// An item template or an item on the board. A board item is a copy of its
// template (Instantiate) and carries the template's name as its identity.
//
// The item's own object holds its picture (an Image that is not a raycast
// target, so the pointer reaches the cell underneath) and this component; the
// overlays (lock, energy mark, timer, special-energy counter, checkmark,
// bubble, recharge shade) are children of the item.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/date_time.h"
#include "engine/core/game_object.h"
#include "engine/core/vec.h"

namespace mc {

class FieldCell;
class GameField;
class Image;

class Tile final : public ComponentOf<Tile> {
 public:
  Tile();
  // The item component of an object, or none. Nothing derives from Tile,
  // so a type check does what GetComponent's cast does, for less: cells ask
  // for their item on every placement, drop and save.
  static Tile* Of(const GameObject& obj) {
    for (const auto& c : obj.components()) {
      const Component& component = *c;
      if (typeid(component) == typeid(Tile) && c->alive()) return static_cast<Tile*>(c.get());
    }
    return nullptr;
  }

  // ---- template fields (a copy starts with the template's values)
  std::string tileName;        // loot category: "chest", "card", "cardqueen", "chestqueen"
  bool availableForOrder = false;
  int maxEnergy = 0;
  int currentEnergy = 0;       // state
  int rechargeTimer = 0;       // minutes; 0 = never recharges
  int minLvlForOrder = 0;
  int minLocation = 0;
  bool energy = false;         // a generator the player taps
  bool disableDrag = false;    // crates
  bool locked = false;         // state
  Vec3 offset;                 // local position inside the cell
  std::string desc;
  std::string descNoEnergy;
  // state: overlays, children of the item, or none
  Ref<GameObject> checkmark, bag, _energy, timerIcon, _specialEnergy;
  Ref<GameObject> bubble;      // the item is in a bubble while this exists
  std::string rechargeEnd;     // state: date-time stamp, empty when no recharge runs
  std::string script;          // "add:<arg>,..." entries
  bool determinatated = false;
  std::vector<Ref<Tile>> container;
  bool containerLocked = false;
  bool disableSell = false;
  std::vector<Ref<Tile>> containerOnEndEnergy;
  std::vector<Ref<Tile>> specialEnergy;

  // ---- animation state (never stored)
  bool moving = false;
  float t = 0;
  float amplitude = 0;
  Vec3 from, to;
  Ref<FieldCell> toParent;
  float moveTimescale = 1;
  float scale = 0;
  bool animating = false;
  float jellyTime = 0;
  float hintTime = 0;
  float popTime = 0;           // seconds of the merge pop left
  Ref<Image> darkImage;

  // The board this item was created on (none on templates).
  Ref<GameField> board;

  // ---- operations
  // Applies the configuration keys of this item name. What it gives depends
  // only on the item's own values, the configuration in force and the
  // catalogue, so the answer is kept for the template and all its copies
  // and worked out again only when one of those differs.
  void Init(GameField& field);
  // Uses the item; true when it stays on the board, false when it leaves it.
  bool Tap(GameField& field);
  void Jelly() { jellyTime = 1; }
  void Hint() { hintTime = 3; }
  // The pop of an item a merge made: it springs out of nothing past its size
  // and settles, over kPopSeconds. Only its scale moves; it is a board item
  // like any other from the start.
  static constexpr float kPopSeconds = 0.25f;
  void Pop() { popTime = kPopSeconds; }
  // The pop's scale at `left` seconds before its end: 0 at the start, 1.25
  // half way, 1 at the end.
  static float PopScale(float left);
  // Flies into the cell that is the item's parent now, reserving it.
  void Move(Vec3 from, Vec3 to, float amplitude, float moveTimescale);
  void StartRecharge();
  // Ends a running recharge and fills the generator. Works from rechargeEnd
  // alone: an item with a recharge end but no shade is still filled.
  void EndRecharge();
  // Seconds until rechargeEnd; 0 when none runs or it has passed.
  float RemainTime() const;
  void UpdateSpecialEnergy();
  // Stops the item's routines and shrinks it away (half a second), then
  // destroys it and saves the board.
  void Hide();

  // ---- helpers
  bool InBubble() const;
  bool IsGenerator() const { return maxEnergy > 0; }
  // The cell this item sits in (its nearest FieldCell ancestor), or none.
  FieldCell* Cell() const;
  Image* image() const;
  // What happens when a new item is shown: a generator starts full.
  void Show();
  // Sets the recharge end from stored text; a stamp that does not parse is
  // treated as missing (logged). Returns the value now in force.
  const std::string& SetRechargeEnd(const std::string& stamp);
  // Puts back the state that a stored record (board or storage) gives. The
  // energy is kept within 0..maxEnergy, a correction logged: a record can be
  // damaged or written by hand, and a negative energy would never refill
  // while one above the maximum would hand out drops for ever. With
  // `rechargeWhenEmpty` an empty generator without a running recharge
  // starts a full one now (a board record's rule). Shows the recharge
  // state when one runs.
  void RestoreStored(int energy, const std::string& end, bool rechargeWhenEmpty);
  bool IsLoot() const;
  bool IsFlyingAway() const;

  void Start() override;
  void Update() override;
  void RemapRefs(const RefRemapper& r) override;

 private:
  void UpdateRecharge();
  void UpdateFlight(float dt);
  void UpdateScale(float dt);
  void Land();
  Routine ShrinkAway();
  bool HasAddScript() const;
  bool OpenAsLoot(GameField& field);
  bool UseCollectible(GameField& field);
  bool UseGenerator(GameField& field);
  // The generator's use is done: stored now, so a restart never gives the
  // drop again or loses the recharge.
  bool Used(GameField& field, bool stays);
  void Credit(GameField& field);
  Vec3 CounterPosition(const GameField& field) const;
  // The parsed recharge end, kept while rechargeEnd holds the same text.
  std::optional<DateTime> RechargeEndTime() const;
  Ref<Component> flight_;  // the TileMove of a collectible flying to its counter
  // The last configuration worked out for this item name: made with the
  // template and shared by its copies, which start with its values.
  struct Configured;
  struct ConfiguredSlot;
  std::shared_ptr<ConfiguredSlot> configured_;
  // The configuration rules themselves; true when they replaced `container`.
  bool Configure(GameField& field);
  mutable std::string parsedEndText_;
  mutable std::optional<DateTime> parsedEnd_;
};

}  // namespace mc
