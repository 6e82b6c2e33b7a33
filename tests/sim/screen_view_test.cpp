// The bots' look at the screen is the automation's `tree`: the same names,
// shown flags, texts, pictures and positions for everything that is shown,
// and paths that `tap` takes to the same objects.
#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/mergecase/automation.h"
#include "app/sim/screen_view.h"
#include "engine/core/game_object.h"
#include "tests/scenarios/game_scenario.h"

namespace mc::testing {
namespace {

class ScreenViewTest : public GameScenario {
 protected:
  ScreenViewTest() : GameScenario("view_") {}
};

std::string Rounded(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  std::string s = buf;
  if (s.size() > 2 && s.substr(s.size() - 2) == ".0") s.resize(s.size() - 2);
  return s == "-0" ? "0" : s;
}

TEST_F(ScreenViewTest, TheLookIsWhatTreeReportsAndItsPathsReachTheSameObjects) {
  // The board after the story, with two items in storage, its window open:
  // its slots share one name.
  Launch(Headless(4));
  ASSERT_EQ(Run("settle 30"), "ok");
  ASSERT_EQ(Run("set CurrentChapter 99"), "ok");
  ASSERT_EQ(Run("set Storage 0,0,optic_1,0,;1,0,book_1,0,;"), "ok");
  app_.reset();
  ResetProcess();
  Launch(Headless(4));
  for (int i = 0; i < 200 && !Shown("GameField/MessageBox/frame/okCenter"); ++i) Run("wait 0.1");
  ASSERT_EQ(Run("settle"), "ok");
  ASSERT_EQ(Run("tap GameField/MessageBox/frame/okCenter"), "ok");
  ASSERT_EQ(Run("settle"), "ok");
  ASSERT_EQ(Run("tap GameField/BottomBar/storage"), "ok");
  ASSERT_EQ(Run("settle"), "ok");
  const auto tree = nlohmann::json::parse(Run("tree GameField"));
  const sim::ScreenView view = sim::ScreenView::Take({"GameField"});
  const sim::Seen* root = view.At("GameField");
  ASSERT_TRUE(root);
  int compared = 0, hidden = 0;
  std::function<void(const nlohmann::json&, const sim::Seen&)> same = [&](const nlohmann::json& t, const sim::Seen& s) {
    ASSERT_EQ(s.name, t["name"].get<std::string>());
    ASSERT_EQ(s.shown, t["shown"].get<bool>()) << s.path;
    if (!s.shown) {
      // A hidden object is seen with its name alone.
      EXPECT_TRUE(s.children.empty()) << s.path;
      ++hidden;
      return;
    }
    EXPECT_EQ(s.text, t["text"].is_string() ? t["text"].get<std::string>() : "") << s.path;
    EXPECT_EQ(s.hasText, t["text"].is_string()) << s.path;
    EXPECT_EQ(s.sprite, t["sprite"].is_string() ? t["sprite"].get<std::string>() : "") << s.path;
    EXPECT_EQ(Rounded(s.x), t["position"][0].dump()) << s.path;
    EXPECT_EQ(Rounded(s.y), t["position"][1].dump()) << s.path;
    std::string error;
    const GameObject* o = Automation::Find(s.path, error);
    ASSERT_NE(o, nullptr) << s.path << ": " << error;
    EXPECT_EQ(o->name, s.name) << s.path;
    EXPECT_EQ(Automation::PointOf(*o).x, s.x) << s.path;
    EXPECT_EQ(Automation::PointOf(*o).y, s.y) << s.path;
    ++compared;
    ASSERT_EQ(s.children.size(), t["children"].size()) << s.path;
    for (std::size_t i = 0; i < s.children.size(); ++i) same(t["children"][i], s.children[i]);
  };
  same(tree, *root);
  EXPECT_GT(compared, 100);
  EXPECT_GT(hidden, 100);
  // Siblings that share a name are told apart, and each path reaches its own.
  int indexed = 0;
  root->Walk([&](const sim::Seen& s) {
    if (s.path.back() != ']') return;
    ++indexed;
    EXPECT_EQ(view.At(s.path), &s) << s.path;
  });
  EXPECT_GT(indexed, 4);
  ASSERT_TRUE(view.At("GameField/Storage/frame/container/slot[2]/icon"));
  EXPECT_EQ(view.At("GameField/Storage/frame/container/slot[2]/icon")->sprite, "book_1");
  // What is left out is seen without what it holds.
  const sim::ScreenView brief = sim::ScreenView::Take({"GameField"}, {"GameField/Templates"});
  ASSERT_TRUE(brief.At("GameField/Templates"));
  EXPECT_TRUE(brief.At("GameField/Templates")->children.empty());
  EXPECT_TRUE(brief.Shows("GameField/TopBar/Gems/Label"));
  EXPECT_EQ(brief.TextAt("GameField/TopBar/Gems/Label"), "50");
}

}  // namespace
}  // namespace mc::testing
