// The board screen as a player sees and hears it, through the game itself:
// every picture that a screen or window names is in content/art and every
// named sound and the music are in content/sounds (what any builder names,
// today's and those still to come, is checked); no label of the item panel
// or of a window leaves its box when drawn; the developer panel's fields
// take typing.
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "app/mergecase/app.h"
#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "engine/desktop/offscreen_renderer.h"
#include "engine/ui/ui.h"
#include "game/board/board_sounds.h"
#include "game/services/backend.h"
#include "game/services/music_settings_check.h"
#include "tests/scenarios/game_scenario.h"

namespace mc::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kContent = MC_CONTENT_DIR;

class ScreenScenario : public GameScenario {
 protected:
  void SetUp() override {
    GameScenario::SetUp();
    AppOptions o = Headless(3);
    o.memoryStore = true;
    Launch(o);
    if (HasFatalFailure()) return;
    // Straight to the board: the story's opening counts as seen, so the
    // first chapter only restores its location.
    Run("set chapter00_start 1");
  }
  // Up to the board screen (with the start-up scene's overlay and windows
  // beside it), on the starting board or on `board`.
  void ToBoard(const std::string& board = "") {
    if (!board.empty()) {
      ASSERT_EQ(Run("set Board " + board), "ok");
    }
    for (int i = 0; i < 200 && !GameObject::Find("GameField/Board/Field/31"); ++i) app_->engine().Advance(0.1);
    ASSERT_NE(GameObject::Find("GameField/Board/Field/31"), nullptr);
    // The story brings in its location first (the scene change asks the
    // server for the time again, and the board waits for it).
    for (int i = 0; i < 50 && Run("get OverrideLocation").empty(); ++i) Run("wait 0.1");
    Run("wait 1");
  }
  // Every component of type T in every loaded scene, shown or hidden
  // (windows and templates wait hidden), with the path of its object.
  template <typename T>
  static std::vector<std::pair<std::string, T*>> Everywhere() {
    std::vector<std::pair<std::string, T*>> out;
    for (Scene* s : Engine::Current().scenes().loadedScenes())
      for (auto& root : s->roots)
        root->Visit([&](GameObject& o) {
          for (auto& c : o.components())
            if (auto* t = dynamic_cast<T*>(c.get())) out.emplace_back(o.Path(), t);
        });
    return out;
  }

  // Draws the frame and reports every label that leaves the box it has to
  // keep to. Returns the labels drawn.
  std::vector<Renderer::DrawnLabel> ExpectLabelsInTheirBoxes(const std::string& what) {
    OffscreenRenderer::Settings st;
    st.renderer.recordLabels = true;
    OffscreenRenderer r(st);
    EXPECT_TRUE(r.ok());
    if (!r.ok() || !r.Render(app_->engine())) return {};
    const auto& labels = r.renderer()->drawnLabels();
    for (const auto& l : labels)
      EXPECT_TRUE(l.box.Contains(l.drawn, 0.5f))
          << what << ": \"" << l.text << "\" (" << l.path << ", " << l.lines << " lines at " << l.px
          << " px) takes " << l.drawn.left << ".." << l.drawn.right << " x " << l.drawn.bottom << ".."
          << l.drawn.top << " of the box " << l.box.left << ".." << l.box.right << " x " << l.box.bottom
          << ".." << l.box.top;
    return labels;
  }
};

// The longest text of the main table, in its first language.
std::string LongestText() {
  std::ifstream in(kContent / "text" / "main.tsv");
  std::string line, longest;
  while (std::getline(in, line)) {
    auto cols = text::Split(line, '\t');
    if (cols.size() >= 2 && cols[1].size() > longest.size()) longest = cols[1];
  }
  return longest;
}

TEST_F(ScreenScenario, EveryPictureAScreenNamesIsInTheContent) {
  ToBoard();
  std::map<std::string, std::string> missing;  // picture -> the first object naming it
  std::set<std::string> named;
  for (auto& [path, img] : Everywhere<Image>()) {
    if (img->sprite.empty()) continue;  // a plain rectangle in its tint
    named.insert(img->sprite);
    if (!fs::is_regular_file(kContent / "art" / (img->sprite + ".png"))) missing.emplace(img->sprite, path);
  }
  for (auto& [sprite, path] : missing)
    ADD_FAILURE() << "no content/art/" << sprite << ".png (named by " << path << ")";
  // The walk saw the screens: the help hand, the windows' frames, the loading overlay.
  for (const char* expected : {"hand", "window_frame", "loading_background", "loading_spinner", "icon_infinity",
                               "level_up", "icon_energy", "button"})
    EXPECT_TRUE(named.count(expected)) << expected << " is named by no screen";
}

TEST_F(ScreenScenario, EveryNamedSoundAndTheMusicHaveAFile) {
  ToBoard();
  auto hasFile = [](const std::string& clip) {
    return fs::is_regular_file(kContent / "sounds" / (clip + ".wav")) ||
           fs::is_regular_file(kContent / "sounds" / (clip + ".ogg"));
  };
  int clips = 0;
  for (auto& [path, sounds] : Everywhere<BoardSounds>()) {
    for (const BoardSounds::Source* s : {&sounds->sfxMerge, &sounds->sfxWoosh, &sounds->sfxBtn, &sounds->sfxBox,
                                          &sounds->sfxOrder, &sounds->sfxChapter, &sounds->sfxMissionApply,
                                          &sounds->sfxNewLvl}) {
      EXPECT_FALSE(s->clip.empty()) << path << " has a sound source without a clip";
      if (s->clip.empty()) continue;
      ++clips;
      EXPECT_TRUE(hasFile(s->clip)) << "no content/sounds/" << s->clip << ".wav (a sound of " << path << ")";
    }
  }
  EXPECT_EQ(clips, 8);
  auto music = Everywhere<MusicSettingsCheck>();
  ASSERT_FALSE(music.empty());
  for (auto& [path, m] : music)
    EXPECT_TRUE(hasFile(m->clip)) << "no content/sounds/" << m->clip << ".wav (" << path << ")";
}

// The item panel under the longest descriptions it shows (a locked item on
// the starting board, an item in a bubble) and under the longest text of the
// game's table: every label stays inside its box, so the description never
// covers the header or spills onto the bottom bar, and it stays readable.
TEST_F(ScreenScenario, TheItemPanelKeepsEveryTextInItsBox) {
  ToBoard();
  ASSERT_EQ(Run("tap GameField/Board/Field/23"), "ok");  // the starting board's locked item
  Run("wait 0.5");
  auto* text = GameObject::Find("GameField/InfoPanel/text")->GetComponent<Text>();
  auto* header = GameObject::Find("GameField/InfoPanel/header")->GetComponent<Text>();
  ASSERT_EQ(text->text, EnglishText("lockedmergeorspend"));
  EXPECT_GT(ExpectLabelsInTheirBoxes("locked item").size(), 3u);
  text->text = EnglishText("destroybubble");
  ExpectLabelsInTheirBoxes("bubble");
  const std::string longest = LongestText();
  ASSERT_GT(longest.size(), 80u);
  text->text = longest;
  header->text = longest;
  for (const auto& l : ExpectLabelsInTheirBoxes("the longest text"))
    if (l.path == "GameField/InfoPanel/text") {
      EXPECT_GE(l.px, 12) << l.text;
      EXPECT_LE(l.lines, 2) << l.text;
    }
}

// The panel's labels keep clear of its buttons whatever the panel shows: an
// item that can be copied and removed, a recharging generator, and the undo
// after a removal beside the centred hint.
TEST_F(ScreenScenario, ThePanelsLabelsKeepClearOfItsButtons) {
  ToBoard("0,8,optic_2,0,0,;3,4,bag_5,0,0,;");
  auto overlaps = [](const RectBox& a, const RectTransform::Box& b) {
    return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
  };
  auto check = [&](const std::string& what) {
    std::vector<const GameObject*> buttons;
    for (auto& [path, b] : Everywhere<Button>())
      if (text::StartsWith(path, "GameField/InfoPanel/") && b->gameObject()->activeInHierarchy())
        buttons.push_back(b->gameObject());
    int labels = 0;
    for (const auto& l : ExpectLabelsInTheirBoxes(what)) {
      if (!text::StartsWith(l.path, "GameField/InfoPanel/")) continue;
      ++labels;
      for (const GameObject* b : buttons)
        if (!text::StartsWith(l.path, b->Path() + "/")) {
          EXPECT_FALSE(overlaps(l.drawn, b->GetComponent<RectTransform>()->WorldBox()))
              << what << ": \"" << l.text << "\" runs into " << b->Path();
        }
    }
    EXPECT_GT(labels, 0) << what;
  };
  ASSERT_EQ(Run("tap GameField/Board/Field/56"), "ok");
  ASSERT_TRUE(GameObject::Find("GameField/InfoPanel/sell")->activeInHierarchy());
  check("copy and remove");
  ASSERT_EQ(Run("tap GameField/InfoPanel/sell"), "ok");
  ASSERT_TRUE(GameObject::Find("GameField/InfoPanel/undo")->activeInHierarchy());
  check("undo");
  ASSERT_EQ(Run("tap GameField/Board/Field/31"), "ok");
  ASSERT_EQ(Run("tap GameField/Board/Field/31"), "ok");
  Run("wait 0.5");
  ASSERT_TRUE(GameObject::Find("GameField/InfoPanel/skip")->activeInHierarchy());
  check("recharging");
}

// Every window of the board screen open in turn, and the options window: no
// label leaves its box.
TEST_F(ScreenScenario, NoWindowLabelLeavesItsBox) {
  ToBoard();
  struct Case {
    const char* name;
    std::vector<std::string> open;
    const char* window;
  };
  const Case cases[] = {
      {"energy", {"tap GameField/TopBar/Energy"}, "GameField/BuyEnergy"},
      {"level", {"tap GameField/TopBar/Lvl"}, "GameField/NewLevel"},
      {"storage", {"tap GameField/BottomBar/storage"}, "GameField/Storage"},
      {"chain", {"tap GameField/Board/Field/31", "tap GameField/InfoPanel/infoButton"}, "GameField/ItemInfo"},
      {"stars", {"tap GameField/TopBar/Coins"}, "GameField/Coins"},
      {"quit", {"key back"}, "GameField/MessageBox"},
      {"options", {"tap GameField/TopBar/settings"}, "Options"},
      {"level up", {"set Exp 1"}, "GameField/NewLevel"},
  };
  for (const Case& c : cases) {
    for (const std::string& cmd : c.open) ASSERT_EQ(Run(cmd), "ok") << c.name;
    Run("wait 1");
    GameObject* w = GameObject::Find(c.window);
    ASSERT_NE(w, nullptr) << c.name;
    ASSERT_TRUE(w->activeInHierarchy()) << c.name << ": the window did not open";
    EXPECT_GT(ExpectLabelsInTheirBoxes(c.name).size(), 2u) << c.name;
    Run("key back");
    Run("wait 1");
  }
}

// The developer panel's fields are typed into through the window's text
// input (the automation's `type`), and its buttons add what was typed.
TEST_F(ScreenScenario, TheDeveloperPanelAddsWhatIsTyped) {
  ToBoard();
  ASSERT_EQ(Run("tap GameField/TopBar/Lvl"), "ok");
  Run("wait 1");
  for (int i = 0; i < 5; ++i) ASSERT_EQ(Run("tap GameField/NewLevel/frame/developer"), "ok");
  const std::string panel = "GameField/NewLevel/frame/developerPanel/";
  ASSERT_TRUE(GameObject::Find(panel)->activeInHierarchy());
  EXPECT_TRUE(text::StartsWith(Run("type 5"), "error"));  // nothing has the focus yet
  ASSERT_EQ(Run("tap " + panel + "gemsBox"), "ok");
  ASSERT_EQ(Run("type 1x2"), "ok");  // the gems field takes digits only
  ASSERT_EQ(Run("type 5"), "ok");
  ASSERT_EQ(Run("key backspace"), "ok");
  ASSERT_EQ(Run("type 0"), "ok");
  ASSERT_EQ(Run("tap " + panel + "starsBox"), "ok");
  ASSERT_EQ(Run("type 7"), "ok");
  ASSERT_EQ(Run("tap " + panel + "itemBox"), "ok");
  ASSERT_EQ(Run("type bag_1"), "ok");
  ASSERT_EQ(Run("key enter"), "ok");
  auto shown = [&](const std::string& field) {
    return GameObject::Find(panel + field)->GetComponent<Text>()->text;
  };
  EXPECT_EQ(shown("gemsBox/gems"), "120");
  EXPECT_EQ(shown("itemBox/item"), "bag_1");  // no caret once the edit has ended
  ASSERT_EQ(Run("tap " + panel + "addGemsStars"), "ok");
  EXPECT_EQ(Run("get Gems"), "170");
  EXPECT_EQ(Run("get Coins"), "7");
  ASSERT_EQ(Run("tap " + panel + "addItem"), "ok");
  EXPECT_EQ(Run("get Inventory"), ",bag_1");
}

}  // namespace
}  // namespace mc::testing
