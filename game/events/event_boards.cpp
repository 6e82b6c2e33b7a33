// Board controllers handing over between the main board and event boards.
#include "game/events/event_boards.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "game/board/game_field.h"
#include "game/events/delivery_rush.h"
#include "game/events/the_fair.h"
#include "game/services/backend.h"

namespace mc {

void EventBoards::TakeOver(const std::string& boardConfig) {
  returning_ = false;
  GameField* old = GameField::instance.get();
  if (!old || old->boardConfig == boardConfig) return;
  const std::string leaving = old->boardPrefix;
  const bool backToMain = boardConfig.empty() && !old->boardConfig.empty();
  Log::Info("Board \"" + old->boardConfig + "\" hands over to board \"" + boardConfig + "\"");
  GameObject::DestroyImmediate(old->gameObject());
  if (!wipedBoard_.empty() && text::ToLower(wipedBoard_) == text::ToLower(leaving)) {
    GameField::DeleteBoardKeys(wipedBoard_);
    wipedBoard_.clear();
  }
  if (backToMain) RestoreStoryLocation();
}

void EventBoards::RestoreStoryLocation() {
  // The event scene replaced the story's location scene; the story keeps
  // the name of the one it was in, and it comes back beneath the main board.
  const std::string location = Backend::GetString("OverrideLocation", "");
  Engine* e = Engine::CurrentOrNull();
  if (location.empty() || !e || !e->scenes().Exists(location)) return;
  Log::Info("Back from the event: the story's location " + location + " loads again");
  Backend::LoadScene(location);
}

void EventBoards::WipeEvent(const std::string& prefix) {
  if (prefix.empty()) {
    Log::Warn("EventBoards: an empty prefix would delete every key; nothing wiped");
    return;
  }
  Log::Info("Wiping the event data of " + prefix);
  GameField::DeleteBoardKeys(prefix);
  GameField* f = GameField::instance.get();
  if (!f || f->boardPrefix.empty() || text::ToLower(f->boardPrefix) != text::ToLower(prefix)) return;
  // The wiped board is on screen: it must not write its board back.
  f->enabled = false;
  wipedBoard_ = prefix;
  ReturnToMain();
}

void EventBoards::ReturnToMain() {
  if (returning_) return;
  returning_ = true;
  Backend::LoadScene("game");
}

void EventBoards::ResetProcessState() {
  wipedBoard_.clear();
  returning_ = false;
}

}  // namespace mc
