// Renovation: a location picture whose objects can be upgraded.
//
// A Location is a picture (wider than the screen, dragged sideways) with
// LocationUpgrades on it. Each upgrade has a row of variants of which at most
// one shows; over it a Paintbrush marker opens a frame with one coloured
// button per variant, where the player previews a variant and accepts it,
// paying by the variant's place in the row: stars, gems, an advert, or
// nothing for variants bought before. Chosen variants are stored and shown
// again whenever the location is built. On an event board an upgrade's first
// variant also pays event points at once and then a trickle per hour.
//
// These are the renovation's own Location and ScrollArea, in their own
// namespace: the story's isometric locations are another thing.
//
// Stored keys: parent name + "_" + upgrade name (the upgrade's state, e.g.
// "1,1,1,0," = variant 1 chosen, variants 0 and 1 bought), bp +
// "MapNotification", location + "_upgrades", location + "+" + upgrade +
// "_time" / "_val" (upgrade_revenue.h); read: bp + "ActiveLocation",
// "TutorialRenovationPlay".
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace mc {
class GameField;
}

namespace mc::renovation {

class Location;
class Paintbrush;

class LocationUpgrade : public ComponentOf<LocationUpgrade> {
 public:
  int price = 0;                             // of the first variant; set when the location is built
  std::vector<Ref<LocationUpgrade>> required;
  std::vector<Ref<GameObject>> upgrades;     // the variants, in order
  std::vector<Color> colors;                 // one per variant button
  Ref<GameObject> deactivate;                // shown while no variant is chosen
  int currentId = -1;
  std::vector<bool> unlock;                  // per variant: bought once
  Ref<Location> location;
  Vec3 markerOffset;                         // where its paintbrush stands, from its centre

  // "currentId," then "1," or "0," per variant.
  static std::string Serialise(int currentId, const std::vector<bool>& unlock);
  // Reads a stored state; pieces that are not numbers are skipped (logged),
  // a chosen variant outside the row reads as none.
  static void Parse(const std::string& stored, std::size_t variants, int& currentId, std::vector<bool>& unlock);

  std::string Key() const;
  void Load();
  void ShowState();
  // Shows variant `id` instead of the chosen one (with the preview shine).
  void Preview(int id);
  // Chooses variant `id`: shown, bought, stored.
  void Accept(int id);
  // Every required upgrade has a chosen variant; `recursive` also asks their
  // own requirements (a cycle counts as met once every upgrade on it is chosen).
  bool RequirementsMet(bool recursive) const;
  bool Chosen() const { return currentId != -1; }

  void RemapRefs(const RefRemapper& r) override { r(required); r(upgrades); r(deactivate); r(location); }

 private:
  bool MetFrom(std::vector<const LocationUpgrade*>& visited) const;
};

// The preview shine over a variant: a copy of the location's effect picture
// fades in over one second while a shine sweeps across it.
class PreviewShine : public ComponentOf<PreviewShine> {
 public:
  static constexpr float kTime = 1;
  Ref<Image> target;  // the variant's own picture, hidden while the shine runs
  float elapsed = 0;
  float shine = 0;    // the shine's position (elapsed time)
  void Update() override;
  void OnDestroy() override;
  void RemapRefs(const RefRemapper& r) override { r(target); }
};

class Paintbrush : public ComponentOf<Paintbrush> {
 public:
  static constexpr float kMarkerMax = 0.9f;
  static constexpr float kFrameMax = 0.8f;
  static constexpr float kFrameScale = 1.5f;

  Ref<Button> paint;                  // the marker
  Ref<GameObject> hat;                // the first-purchase reward marker
  Ref<GameObject> paintCheckmark;
  Ref<GameObject> frame;
  std::vector<Ref<Button>> button;    // variant buttons (each with an "outline" child)
  std::vector<Ref<GameObject>> checkmark;
  std::vector<Ref<Text>> price;
  std::vector<Ref<GameObject>> priceObj;
  Ref<Button> initialUpgrade, accept, cancel, yes;
  Ref<GameObject> handAnimation;
  Ref<Text> expCount, expPerHour, expPerHourPaintbrush;
  int expDivider = 1, expHrDivider = 1;

  Ref<LocationUpgrade> upgrade;
  std::vector<int> prices;
  int active = -1;
  int activePrice = -1;
  bool showPaintbrush = false, showFrame = false;
  float scalePaintbrush = 0, scaleFrame = 0;
  bool checkReward = false;

  // The hourly points of an upgrade bought on an event board (0 before a
  // full hour; the count restarts at now when it pays).
  static int GetReward(const std::string& location, const std::string& upgrade);
  // Prices of the variants of an upgrade that costs `price`: variant 0 in
  // stars, 1 in gems, 2 and on entered as price + 20 per place (an advert).
  static std::vector<int> Prices(int price, std::size_t variants);

  void Init(Location& location);
  void ShowFrame(bool shown);
  void PreviewVariant(int i);
  void Cancel();
  void Accept();
  void PaintPressed();
  void YesPressed();

  void Update() override;
  void RemapRefs(const RefRemapper& r) override;

 private:
  GameField* Board() const;
  bool Pay(int index);
  void FirstPurchaseReward(int index);
  void Fly(Vec3 from);
  void RestoreChosen();
  void OutOfStars();
  void Animate(float dt);
  void CollectHourly();
};

// The drag control of a location picture: no press transition; while held it
// hands the sideways pointer movement to the location.
class ScrollArea : public ComponentOf<ScrollArea>, public PointerHandler {
 public:
  Ref<Location> location;
  bool held = false;
  Vec3 last;
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void Update() override;
  void RemapRefs(const RefRemapper& r) override { r(location); }
};

class Location : public ComponentOf<Location> {
 public:
  int startPrice = 50, priceIncrease = 10;
  Vec3 playOffset, playScale = Vec3::One();
  Ref<GameObject> paintbrush;  // the paintbrush template
  Ref<GameObject> effect;      // the preview shine template (an image)
  Ref<GameObject> scrollArea;
  Ref<GameObject> left, right;  // markers at the picture's edges
  std::vector<Ref<LocationUpgrade>> upgrades;
  std::vector<Ref<Paintbrush>> pbList;
  Vec3 startOffset, startScale = Vec3::One();
  Ref<Paintbrush> active;
  int prevCoins = -1;
  Ref<GameField> board;  // GameField::instance when none
  // Shown in the location view too (an event board has no story location).
  bool showInLocationView = false;

  // Builds the location: prices, stored states, paintbrushes.
  void Build(GameField& field);
  static int UpgradePrice(int startPrice, int priceIncrease, int k);
  void ShowFrame(Paintbrush* pb);
  void HideFrames();
  bool IsShowingFrame() const;
  int UpgradesCount() const;
  void Drag(float dx);
  void UpdateLocation(GameField& field);
  // The board's stars test: whether some upgrade can be bought now.
  bool CanAffordAnUpgrade(int stars) const;
  std::string Name() const { return gameObject()->name; }

  void Update() override;
  void RemapRefs(const RefRemapper& r) override;

 private:
  bool built_ = false;
};

}  // namespace mc::renovation
