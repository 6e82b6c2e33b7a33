// The delivery rush: a day-long event on the main board that asks for five
// deliveries in a row, each a set of board items that are sent off for
// stars, and pays a treasure chest after the fifth. Then a 12-hour pause.
//
// The rush lives only in the store (keys below); the windows rebuild from it.
//   "DeliveryRushInfo" 1 while a rush runs, "DeliveryRushEnd" its end,
//   "DeliveryRushCooldown" the end of the pause, "DeliveryRushId" rushes
//   started, "DeliveryRushOrderNumber" deliveries done (0..5),
//   "DeliveryRushOrder" ",name,name" the current delivery,
//   "DeliveryRushOrderReward" its stars, "DeliveryRushClaim" 1 from the
//   fifth delivery until its chest is claimed; read only: "DeliveryRushLvl"
//   (default 4) and "DeliveryRushStart" (hours since "GameStart", default 24).
//
// The chest waits for its claim across closed windows and restarts: while it
// does, the rush buttons stay (ready, reading "Claim") and open the rush
// window on its claim, and no new rush starts.
//
// Sending commits the delivery at once (items off the board, stars paid,
// the next delivery made); the star that flies to the counter only shows
// it, so a game closed during the flight has lost nothing.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "game/common/window_animation.h"
#include "game/common/windows.h"

namespace mc {

class GameField;

// The intro window: shown when a rush starts; runs its action once closed.
class DeliveryRush : public ComponentOf<DeliveryRush> {
 public:
  void Awake() override { Windows::Register(gameObject(), WindowRole::kEvent); }
  Ref<Button> awesome, back;
  Ref<WindowAnimation> anim;

  void Show(GameField& field, std::function<void()> ev);
  void CloseWindow();
  bool visible() const { return gameObject()->activeInHierarchy(); }
  void RemapRefs(const RefRemapper& r) override { r(awesome); r(back); r(anim); }

 private:
  std::function<void()> ev_;
};

// The rush window and the rush's rules.
class DeliveryRushInfo : public ComponentOf<DeliveryRushInfo> {
 public:
  void Awake() override { Windows::Register(gameObject(), WindowRole::kEvent); }
  static constexpr float kScale = 0.7f;
  static constexpr int kDeliveries = 5;
  static constexpr double kRushHours = 24, kPauseHours = 12;
  static constexpr double kStartAfter = 5;  // seconds of app time

  std::vector<Ref<Image>> items;          // pictures of the delivery's items
  std::vector<Ref<Button>> buttons;       // one per picture
  std::vector<Ref<GameObject>> checkmarks;
  Ref<Button> send, claim, close, back;
  Ref<GameObject> claimWindow, rewardIcon;
  Ref<Image> fill;
  Ref<Text> rewardCount, stage, stageProgress, time;
  Ref<WindowAnimation> anim;
  Ref<DeliveryRush> intro;
  Ref<GameField> board;
  float timerUpdate = 0;

  // The board's every-frame rush step.
  void UpdateEvent(GameField& field);
  static std::vector<std::string> GetOrder();
  // The fifth delivery is sent and its chest not yet claimed.
  static bool ClaimPending();
  static bool HasTileInOrder(const std::string& name);
  // Marks the rush buttons of `field` ready when the delivery lies on the board.
  static void UpdateStatus(GameField& field);
  // Makes the next delivery.
  static void CreateOrder(GameField& field);
  // The delivery's candidates: (item, price) in catalogue order for the
  // delivery number `n`, stored level `lvl` and location `loc`.
  struct Candidate {
    std::string item;
    int price = 0;
  };
  static std::vector<Candidate> Candidates(GameField& field, int n, int lvl, int loc);
  // Whether a rush may start now (the stored conditions; not the app time
  // or the pause rule of the board).
  static bool StartConditions();
  void Show(GameField& field);
  void UpdateInfo(GameField& field);
  void Send();
  void Claim();
  void CloseWindow();
  bool visible() const { return gameObject()->activeInHierarchy(); }

  void RemapRefs(const RefRemapper& r) override;

 private:
  void WireWindow();
  void StartRush(GameField& field);
  void EndRush(const char* why);
  void WriteTimers(GameField& field, double left);
  void ShowButtons(GameField& field);
  void ShowClaimButtons(GameField& field);
  bool claimed_ = false;
  bool containerShown_ = false;
  bool started_ = false;
};

}  // namespace mc
