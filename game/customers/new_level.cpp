// Level window.
#include "game/customers/new_level.h"

#include <algorithm>

#include "engine/core/text_util.h"
#include "game/board/game_field.h"
#include "game/common/links.h"
#include "game/ui/screen_util.h"
#include "game/customers/customers.h"
#include "game/customers/developer_panel.h"
#include "game/customers/player_level.h"
#include "game/services/backend.h"
#include "game/services/game_events.h"

namespace mc {

void NewLevel::RemapRefs(const RefRemapper& r) {
  r(newLvlIcon); r(title); r(lvlBox); r(framePicture); r(lvl); r(nextLvl); r(expText); r(fill);
  r(reward); r(close); r(back); r(rewardGroup); r(rewards); r(slot); r(anim);
  r(developerOpener); r(developer); r(board);
}

// Runs on each Show. The developer handler holds its own copy of the reference and tests it again
// on the press, so a panel that has gone by then is simply not opened.
void NewLevel::WireButtons() {
  Wire(reward, [this] { RewardPressed(); });
  Wire(close, [this] { CloseWindow(); });
  Wire(back, [this] { CloseWindow(); });
  if (developer) Wire(developerOpener, [d = developer] { if (d) d->OpenerPressed(); });
  if (anim) {
    // The device back key follows the back button: a level-up has none.
    anim->onBackKey = [this] {
      if (back && IsShown(back->gameObject())) CloseWindow();
    };
  }
}

// `level` is 0-based and is the level stored before any level-up, so a stored 3 is shown as "4"
// with "5" as the next. With thresholds 300 and 500, an experience of 350 reads "50/200"; on a
// level-up the text may pass its end, as in "220/200" for 520.
void NewLevel::FillProgress(GameField& field, int level) {
  const bool ev = !field.boardConfig.empty();
  const int exp = Backend::GetInt(field.boardPrefix + "Exp", 0);
  const int from = GetLvlExp(level, field.lvlForExp, ev);
  const int to = GetLvlExp(level + 1, field.lvlForExp, ev);
  SetText(lvl, std::to_string(level + 1));
  SetText(nextLvl, std::to_string(level + 2));
  if (fill) {
    double p = LevelProgress(exp, level, field.lvlForExp, ev);
    // Both comparisons fail for a progress that is not a number (two equal thresholds), so it ends
    // in the last branch and empties the bar, as a negative one does.
    fill->fillAmount = p >= 0 && p <= 1 ? static_cast<float>(p) : (p > 1 ? 1.f : 0.f);
  }
  SetText(expText, std::to_string(exp - from) + "/" + std::to_string(to - from));
}

// The level goes under the board's prefixed key, while the notification check and the event read
// plain "Lvl". The two keys are the same only when the prefix is empty.
void NewLevel::LevelUp(GameField& field, int level) {
  Backend::SetInt(field.boardPrefix + "Lvl", level + 1);
  if (Backend::GetInt("Lvl", 0) > 1 && Backend::instance) Backend::instance->InitNotifications();
  if (field.boardConfig.empty()) GameEvents::Event("level", std::to_string(Backend::GetInt("Lvl", 0)));
}

// Slots and `rewardNames` are for level + 1, the level being reached or previewed.
void NewLevel::FillRewards(GameField& field, int level) {
  if (rewards) {
    for (auto& c : rewards->children())
      if (!slot || c.get() != slot->gameObject()) GameObject::Destroy(c.get());
  }
  rewardNames = text::Split(GetNextReward(level + 1), ';');
  for (const auto& name : rewardNames) {
    Tile* t = field.FindTile(name);
    // A name without a tile gets no slot but stays in `rewardNames`, so RewardPressed still hands
    // it to AddItem.
    if (!t || !slot || !rewards) continue;
    GameObject* o = GameObject::Instantiate(*slot->gameObject(), rewards.get());
    o->SetActive(true);
    auto* s = o->GetComponent<NewLevelSlot>();
    s->itemName = name;
    ShowPicture(s->icon.get(), PictureOf(t));
  }
}

void NewLevel::Show(GameField& field, bool newLvl) {
  board = &field;
  if (!anim) anim = GetComponent<WindowAnimation>();
  WireButtons();
  ScreenSfx(newLvl ? "newlvl" : "window");
  SetShown(newLvlIcon, newLvl);
  SetShown(title, !newLvl);
  SetShown(lvlBox, !newLvl);
  // Read once, before LevelUp raises the stored value: progress and rewards must both start from
  // the old level. With 2 stored, LevelUp writes 3 and FillRewards asks for the reward of 3; a
  // fresh read there would skip to 4.
  const int level = Backend::GetInt(field.boardPrefix + "Lvl", 0);
  FillProgress(field, level);
  SetShown(framePicture, !newLvl);
  if (reward) reward->interactable = newLvl;
  if (rewardGroup) rewardGroup->alpha = newLvl ? 1 : 0.5f;
  if (close) SetShown(close->gameObject(), !newLvl);
  if (back) SetShown(back->gameObject(), !newLvl);
  if (developerOpener) SetShown(developerOpener->gameObject(), !Backend::DisableDeveloperMode);
  levelUp = newLvl;
  rewardTaken_ = false;
  if (newLvl) LevelUp(field, level);
  if (anim) anim->Show(); else gameObject()->SetActive(true);
  FillRewards(field, level);
}

void NewLevel::RewardPressed() {
  if (!levelUp || rewardTaken_ || closing() || !board) return;
  // Set before the items are added, so a further press while the window closes pays nothing.
  rewardTaken_ = true;
  GameField& field = *board;
  for (const auto& name : rewardNames) field.AddItem(name, false);
  CloseWindow();
  if (auto* customers = field.GetComponent<Customers>()) customers->UpdateCustomers();
  field.SetUpdateOrders();
  // To the board, unless a story scene plays (a chapter's opening that
  // began behind the window): the board is no place to be then, and a star
  // paid there would play its step beside the scene.
  if (!links::story->PlaysAScene()) field.Play();
}

void NewLevel::CloseWindow() {
  ScreenSfx("btn");
  ScreenSfx("window");
  if (anim) anim->Close(); else gameObject()->SetActive(false);
}

}  // namespace mc
