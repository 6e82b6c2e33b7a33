// How the subsystems of game/ reach each other, declared in one place.
//
// A subsystem calls what lies below it in the layer order (DESIGN.md) as it
// is: its headers and the long-lived controllers' static `instance`s. Every
// other meeting is a link of this file: a call that would run up the layers
// (the services asking the board, the board asking the customers row), or
// one whose answer comes from whichever controller is up at the time (the
// story runner, the customers row). Each link is an interface that names
// the one class answering it; that class derives from the interface and
// binds itself when it is made. A caller asks the link; when nobody answers,
// the interface's own bodies say what the game does without that subsystem
// (a bare board in a test, a board without a story).
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"

namespace mc {

class BoardCharacter;
class Tile;

namespace links {

// The slot of one link: its answerer, or none.
template <typename I>
class Link {
 public:
  // `owner` is the component that answers (or that the answerer lives on):
  // once it is destroyed the link reads as unanswered. A test's stand-in
  // gives none and unbinds itself.
  void Bind(I* answer, Component* owner = nullptr) {
    answer_ = answer;
    owner_ = owner;
    owned_ = owner != nullptr;
  }
  // Unbinds `answer` when it is the one bound (a later answerer stays).
  void Unbind(const I* answer) {
    if (answer_ != answer) return;
    answer_ = nullptr;
    owner_.reset();
    owned_ = false;
  }
  I* get() const { return answer_ && (!owned_ || owner_) ? answer_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  // The answerer, or the interface's own defaults.
  I* operator->() const {
    I* a = get();
    return a ? a : &Nobody();
  }

 private:
  static I& Nobody() {
    static I none;
    return none;
  }
  I* answer_ = nullptr;
  Ref<Component> owner_;
  bool owned_ = false;
};

// ------------------------------------------------------------- the board
// Answered by GameField (game/board/game_field.h), the board controller,
// while one lives. Asked by the services, the widget kit and the window
// animation, which lie below the board.
class BoardLink {
 public:
  virtual ~BoardLink() = default;
  // The board's store prefix ("" on the main board).
  virtual std::string BoardPrefix() const { return ""; }
  // Plays one of the board screen's named sounds.
  virtual void Sfx(const std::string& /*name*/, float /*pitch*/) {}
  // The board is shown (board mode), not the location.
  virtual bool IsPlaying() const { return false; }
  // The configuration changed: every template and board item reads it again.
  virtual void ReinitTilesOnBoard() {}
  // A cloud copy overwrote the store: the board and its customers row
  // rebuild what they keep in memory from it, before anything saves again.
  virtual void ReloadFromStore() {}
};
inline Link<BoardLink> board;

// ------------------------------------------------------------- the story
// Answered by ScriptParser (game/story/script_parser.h), the story runner,
// while it lives. Asked by the services, the locations' world, the
// customers and the board, which lie below the story.
class StoryLink {
 public:
  virtual ~StoryLink() = default;
  // The current chapter has been loaded; without a runner there is nothing
  // to wait for.
  virtual bool ChapterStarted() const { return true; }
  // A story video plays or the chapter-begin window shows.
  virtual bool PresentationShown() const { return false; }
  // A task frame of the story plays (IsBusy).
  virtual bool IsBusy() const { return false; }
  // A story scene plays on the location (not the story waiting for the
  // player on the board, as PlayLevel does).
  virtual bool PlaysAScene() const { return false; }
  // The new-task banner shows.
  virtual bool NewTaskShown() const { return false; }
  // The story has chapters left to play (the map leads to the location).
  virtual bool ChaptersLeft() const { return false; }
  // The runner is being disabled or destroyed: walks stop, every wait ends.
  virtual bool Destroying() const { return false; }
  // The current chapter's id ("chapter00"); "none" without a chapter record.
  virtual std::string ChapterId() const { return "none"; }
  // The current mission's item cost, or none when there is no mission to
  // order (no chapter, past the last mission, the step done).
  virtual std::optional<std::vector<std::string>> StoryOrders() const { return std::nullopt; }
  // The story character's order is complete: the current step is done.
  virtual void CompleteMission() {}
  // The player has paid a star for the current step: play it.
  virtual void NextMission() {}
  // Opens the tasks window; `onApplied` runs after a star was spent there.
  virtual void ShowTasks(std::function<void()> /*onApplied*/) {}
};
inline Link<StoryLink> story;

// ---------------------------------------------------- the customers row
// Answered by Customers (game/customers/customers.h), the row of customer
// cards, while it lives. Asked by the story and the locations.
class CustomersLink {
 public:
  virtual ~CustomersLink() = default;
  // A chapter was loaded: set up the row (and let the tutorial run).
  virtual void InitCustomers() {}
  // A mission step has played: the story character takes the next order.
  virtual void NextOrder() {}
  // A mission ended: the story characters' cards leave the row.
  virtual void DeleteCollectables() {}
  // The gems the investigation-complete window pays (the caller's default
  // when nobody answers).
  virtual int GetCaseReward() const { return 0; }
};
inline Link<CustomersLink> customers;

// ---------------------------------------------------- the location caption
// Answered by LocationCaption (game/locations/location_caption.h). Asked by
// the story's ShowLocationCaption command.
class CaptionLink {
 public:
  virtual ~CaptionLink() = default;
  // Shows the caption with two text keys; `done` runs once it has gone.
  virtual void ShowLocationCaption(const std::string& /*captionKey*/, const std::string& /*timeKey*/,
                                   std::function<void()> done) {
    if (done) done();
  }
};
inline Link<CaptionLink> caption;

// ------------------------------------------- the screen around a board
// What a board controller asks of the screen built around it: its parts
// lie above the board (the customers row, the level bar, the energy, the
// delivery rush, the bar buttons). Answered by BoardScreenLinks
// (game/screens/board_screen_links.h), which the board screen builder puts
// on the board's object and binds to that board's GameField::screen; it
// hands each call to the part named. A bare board does only its own part.
class BoardScreenLink {
 public:
  virtual ~BoardScreenLink() = default;
  // Start-up, once the board has read its configuration: the experience
  // floor and the bar buttons.
  virtual void StartScreen() {}
  // The map button's press (location mode, when the player may go there)
  // and the renovation button's (the tasks window).
  virtual void PressMap() {}
  virtual void PressRenovation() {}
  // The customers row: its frame step (with the shop's daily deal), after
  // a load and before a reload, and its orders.
  virtual void UpdateCustomers() {}
  virtual void RestoreCustomers() {}
  virtual void ForgetCustomers() {}
  virtual void UpdateOrders() {}
  virtual bool IsOrdered(Tile* /*item*/) const { return false; }
  // Frame steps: the level bar and level-up, the energy recharge.
  virtual void UpdateLevelBar() {}
  virtual void UpdateEnergy() {}
  // The customers' windows the board opens: the energy window when a
  // generator has no energy, the character window for a card.
  virtual void ShowEnergyWindow() {}
  virtual void ShowCustomerInfo(BoardCharacter* /*who*/, bool /*addExp*/) {}
  // The delivery rush: its frame step, whether its order wants an item,
  // and its buttons' ready marks after the checkmarks changed.
  virtual void UpdateDeliveryRush() {}
  virtual bool DeliveryRushWants(const std::string& /*itemName*/) const { return false; }
  virtual void RefreshDeliveryRush() {}
  // The developer panel's reach into the events and the locations; false
  // when this screen has no such part.
  virtual bool PushEventNotification() { return false; }
  virtual bool OpenNewLocation() { return false; }
};

}  // namespace links
}  // namespace mc
