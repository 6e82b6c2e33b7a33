// Stand-ins for the links of game/common/links.h: each answers from fields
// the test sets, and answers its link for as long as it lives (a later
// answerer, such as a real controller a test makes, takes over).
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/common/links.h"

namespace mc {

// The story runner as the subsystems below it see it.
struct StoryStandIn : links::StoryLink {
  bool busy = false;
  bool playsAScene = false;
  bool started = true;
  bool presentation = false;
  bool newTask = false;
  bool destroying = false;
  bool chaptersLeft = false;
  std::string chapter = "none";
  std::function<std::optional<std::vector<std::string>>()> storyOrders;
  std::function<void()> completeMission;
  std::function<void()> nextMission;
  std::function<void(std::function<void()>)> showTasks;

  StoryStandIn() { links::story.Bind(this); }
  ~StoryStandIn() override { links::story.Unbind(this); }
  StoryStandIn(const StoryStandIn&) = delete;
  StoryStandIn& operator=(const StoryStandIn&) = delete;

  bool ChapterStarted() const override { return started; }
  bool PresentationShown() const override { return presentation; }
  bool IsBusy() const override { return busy; }
  bool PlaysAScene() const override { return playsAScene; }
  bool NewTaskShown() const override { return newTask; }
  bool Destroying() const override { return destroying; }
  bool ChaptersLeft() const override { return chaptersLeft; }
  std::string ChapterId() const override { return chapter; }
  std::optional<std::vector<std::string>> StoryOrders() const override {
    return storyOrders ? storyOrders() : std::nullopt;
  }
  void CompleteMission() override {
    if (completeMission) completeMission();
  }
  void NextMission() override {
    if (nextMission) nextMission();
  }
  void ShowTasks(std::function<void()> onApplied) override {
    if (showTasks) showTasks(std::move(onApplied));
  }
};

// The board controller as the services see it.
struct BoardStandIn : links::BoardLink {
  std::string prefix;
  bool playing = false;
  std::function<void(const std::string&, float)> sfx;
  std::function<void()> reinitTiles;
  std::function<void()> reload;

  BoardStandIn() { links::board.Bind(this); }
  ~BoardStandIn() override { links::board.Unbind(this); }
  BoardStandIn(const BoardStandIn&) = delete;
  BoardStandIn& operator=(const BoardStandIn&) = delete;

  std::string BoardPrefix() const override { return prefix; }
  void Sfx(const std::string& name, float pitch) override {
    if (sfx) sfx(name, pitch);
  }
  bool IsPlaying() const override { return playing; }
  void ReinitTilesOnBoard() override {
    if (reinitTiles) reinitTiles();
  }
  void ReloadFromStore() override {
    if (reload) reload();
  }
};

// The customers row as the story and the locations see it.
struct CustomersStandIn : links::CustomersLink {
  int inits = 0, orders = 0, deletes = 0;
  int caseReward = 20;

  CustomersStandIn() { links::customers.Bind(this); }
  ~CustomersStandIn() override { links::customers.Unbind(this); }
  CustomersStandIn(const CustomersStandIn&) = delete;
  CustomersStandIn& operator=(const CustomersStandIn&) = delete;

  void InitCustomers() override { ++inits; }
  void NextOrder() override { ++orders; }
  void DeleteCollectables() override { ++deletes; }
  int GetCaseReward() const override { return caseReward; }
};

// The screen around one board, as that board's controller sees it: binds
// itself to `screen` (a GameField's `screen` link) for as long as it lives.
struct BoardScreenStandIn : links::BoardScreenLink {
  std::function<void()> showEnergyWindow;
  std::function<void(BoardCharacter*, bool)> showCustomerInfo;

  explicit BoardScreenStandIn(links::Link<links::BoardScreenLink>& screen) : screen_(screen) {
    screen_.Bind(this);
  }
  ~BoardScreenStandIn() override { screen_.Unbind(this); }
  BoardScreenStandIn(const BoardScreenStandIn&) = delete;
  BoardScreenStandIn& operator=(const BoardScreenStandIn&) = delete;

  void ShowEnergyWindow() override {
    if (showEnergyWindow) showEnergyWindow();
  }
  void ShowCustomerInfo(BoardCharacter* who, bool addExp) override {
    if (showCustomerInfo) showCustomerInfo(who, addExp);
  }

 private:
  links::Link<links::BoardScreenLink>& screen_;
};

}  // namespace mc
