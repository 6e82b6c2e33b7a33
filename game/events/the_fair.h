// TheFair: the window of a weekend event board. It shows the reward ladder
// reached with the event points (the event board's experience), how long the
// event still runs or until it starts, the hourly revenue of the event's
// location, and, once the event is over, the claim that moves every reward
// reached into the main board's inventory and wipes the event.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "game/common/window_animation.h"

namespace mc {

class GameField;
class EventButton;

class TheFair : public ComponentOf<TheFair> {
 public:
  using Action = std::function<void()>;
  static inline Ref<TheFair> instance;
  // The revenue pop-up shows at most once per app run.
  static inline bool revenuePopupPending = true;
  static constexpr float kExtraScale = 1.05f;
  static constexpr float kScrollSpeed = 1000;  // units per second
  static constexpr float kScrollStop = 610;
  static constexpr float kScrollTime = 0.7f;

  // One rung of the ladder: an item and how many of it.
  struct Rung {
    std::string item;
    int count = 1;
  };

  std::vector<std::string> rewardsList = DefaultRewards();
  int priceIncrease = 250;
  bool onlyClose = false;
  Ref<EventButton> eventButton;
  std::vector<std::string> activeReward;
  bool eventFinished = false;
  bool eventFinishedShown = false;
  float updateTimer = 0;
  float scrollDown = 0;

  Ref<Button> close, back, closeButton, letsgo, claim, more, closeRevenue;
  Ref<GameObject> rewards;  // the ladder's rungs go here
  Ref<GameObject> slot;     // rung template: children "price", "icon", "check", "amount"
  Ref<GameObject> content;  // what scrolls
  Ref<Text> currency, startin, endin, earnings;
  Ref<GameObject> startinObj, endinObj, needLvlObj, revenue;
  Ref<WindowAnimation> anim;
  Ref<GameField> board;

  static std::vector<std::string> DefaultRewards();
  // Reads one ladder entry ("item" or "item:count"); none for a count that is
  // not a whole number of at least 1 (logged).
  static std::optional<Rung> ParseRung(const std::string& entry);
  // The items reached with `points`, one entry per item, rung by rung.
  static std::vector<std::string> Reached(const std::vector<std::string>& ladder, int points,
                                          int priceIncrease);
  // The configured ladder (eventScene + "Rewards") when one of its entries
  // names an item of `field`'s catalogue.
  void ReadConfiguredLadder(GameField& field);

  void Show(GameField& field, Action ev, Action evFinished);
  void Refresh();
  void Claim();
  void CloseWindow();
  bool visible() const { return gameObject()->activeInHierarchy(); }
  bool Closing() const { return anim && anim->closeWindow; }
  // Whether a back press (button or device key) may close the window now.
  bool BackAllowed() const { return !eventFinished; }
  std::string EventScene() const;
  std::string EventPrefix() const;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void RemapRefs(const RefRemapper& r) override;

 private:
  void BuildLadder(int points);
  void ShowMore();
  void Finish();
  void Back();
  bool setUp_ = false;
  bool claimed_ = false;
  Action ev_, evFinished_;
  Ref<GameObject> moreCopy_;
  float contentBase_ = 0;
};

}  // namespace mc
