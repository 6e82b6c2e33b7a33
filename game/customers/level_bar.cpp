// Level bar and level-up trigger.
#include "game/customers/level_bar.h"

#include "game/board/game_field.h"
#include "game/common/links.h"
#include "game/customers/new_level.h"
#include "game/customers/player_level.h"
#include "game/services/backend.h"

namespace mc {

GameField* LevelBar::Field() const {
  if (board) return board.get();
  return GetComponent<GameField>();
}

NewLevel* LevelBar::Window() const {
  GameField* f = Field();
  return f && f->newLevelWindow ? f->newLevelWindow->GetComponent<NewLevel>() : nullptr;
}

double LevelBar::Progress() const {
  GameField* f = Field();
  if (!f) return 0;
  return LevelProgress(Backend::GetInt(f->boardPrefix + "Exp", 0),
                       Backend::GetInt(f->boardPrefix + "Lvl", 0), f->lvlForExp,
                       !f->boardConfig.empty());
}

bool LevelBar::Tick() {
  GameField* f = Field();
  if (!f) return false;
  const double p = Progress();
  Image* bar = fill ? fill.get() : f->lvlFill.get();
  // The display keeps the fill within 0..1; a 0/0 bar reads as empty.
  if (bar) bar->fillAmount = p >= 1 ? 1.f : (p > 0 ? static_cast<float>(p) : 0.f);
  if (!(p >= 1)) return false;
  if (!f->boardConfig.empty()) return false;
  // The level-up waits while the new-task banner shows or a story scene plays.
  if (links::story->NewTaskShown() || links::story->PlaysAScene()) return false;
  NewLevel* w = Window();
  if (!w || w->visible()) return false;
  w->Show(*f, true);
  return true;
}

}  // namespace mc
