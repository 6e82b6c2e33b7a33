// The screens as a player sees them: in every state of the sample game that
// a player meets (the board, the location view, every window, the
// tutorial's steps, the story's dialogue and title cards) no shown button or
// label of one widget lies over a button or label of another, and none
// leaves the screen.
//
// The frame is drawn off screen so that a label counts with the room its
// text takes; the buttons and what covers what come from the scene tree in
// drawing order. A widget is a button with everything inside it, or a label
// outside any button; what an opaque picture or a full-screen blocker
// (a window's background, the dialogue's tap area) drawn later covers whole
// is not seen and not checked. A tutorial step's text keeps clear of what
// the step shows. MC_LAYOUT_SHOTS=DIR keeps every screen looked at.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/mergecase/app.h"
#include "app/sim/bot.h"
#include "app/sim/screen_view.h"
#include "engine/core/date_time.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "engine/desktop/offscreen_renderer.h"
#include "engine/ui/ui.h"
#include "game/board/game_field.h"
#include "game/customers/customer_info.h"
#include "game/customers/sprite_character.h"
#include "game/services/backend.h"
#include "tests/scenarios/scenario_support.h"

namespace mc::testing {
namespace {

namespace fs = std::filesystem;

struct Shown {
  std::string path;
  std::string owner;  // the widget: the button that holds it, else the label itself
  RectBox box;
  int order = 0;  // in drawing order
  bool label = false;
  std::string text;
};

struct Cover {
  RectBox box;
  int order = 0;
};

bool Inside(const RectBox& outer, const RectBox& in, float slack) { return outer.Contains(in, slack); }

bool Overlap(const RectBox& a, const RectBox& b, float by) {
  return std::min(a.right, b.right) - std::max(a.left, b.left) > by &&
         std::min(a.top, b.top) - std::max(a.bottom, b.bottom) > by;
}

RectBox BoxOf(const RectTransform& rt) {
  const auto b = rt.WorldBox();
  return {b.left, b.bottom, b.right, b.top};
}

std::string Describe(const RectBox& b) {
  std::ostringstream s;
  s << "[" << b.left << ".." << b.right << " x " << b.bottom << ".." << b.top << "]";
  return s.str();
}

// What the player sees of the current frame: shown buttons and labels that
// nothing drawn later covers whole.
class Look {
 public:
  // `shot`: where to keep the frame as a picture too (empty: nowhere).
  explicit Look(Engine& engine, const std::string& shot = "") {
    OffscreenRenderer::Settings st;
    st.scale = 0.25f;
    st.renderer.recordLabels = true;
    OffscreenRenderer r(st);
    if (!r.ok() || !r.Render(engine)) {
      ok_ = false;
      return;
    }
    if (!shot.empty()) r.SavePNG(shot);
    // A label by its path, in drawing order: the room its text takes.
    std::multimap<std::string, RectBox> drawn;
    for (const auto& l : r.renderer()->drawnLabels()) drawn.emplace(l.path, l.drawn);
    int order = 0;
    for (Scene* s : engine.scenes().loadedScenes())
      for (auto& root : s->roots) Walk(*root, 1.f, "", order, drawn);
  }
  bool ok() const { return ok_; }

  // The faults of this frame, one line each.
  std::vector<std::string> Faults() const {
    std::vector<const Shown*> seen;
    for (const Shown& e : items_)
      if (!Covered(e)) seen.push_back(&e);
    std::vector<std::string> out;
    const RectBox screen{0, 0, static_cast<float>(Screen::width), static_cast<float>(Screen::height)};
    // The customers row scrolls sideways: its cards run on past the edge.
    auto scrolls = [](const Shown& e) { return text::StartsWith(e.path, "GameField/Customers/Row/"); };
    for (const Shown* e : seen)
      if (!scrolls(*e) && !Inside(screen, e->box, 1))
        out.push_back(e->path + " " + Describe(e->box) + " leaves the screen");
    for (std::size_t i = 0; i < seen.size(); ++i)
      for (std::size_t j = i + 1; j < seen.size(); ++j) {
        const Shown& a = *seen[i];
        const Shown& b = *seen[j];
        if (a.owner == b.owner || Nested(a.owner, b.owner) || Nested(b.owner, a.owner)) continue;
        if (Overlap(a.box, b.box, 2))
          out.push_back(a.path + " " + Describe(a.box) + " and " + b.path + " " + Describe(b.box) + " overlap");
      }
    return out;
  }
  const std::vector<Shown>& items() const { return items_; }

 private:
  static bool Nested(const std::string& outer, const std::string& inner) {
    return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 && inner[outer.size()] == '/';
  }

  // Only what lies on the screen can be covered (a card of the scrolling
  // row runs past its edge under a window's background).
  bool Covered(const Shown& e) const {
    const RectBox on{std::max(e.box.left, 0.f), std::max(e.box.bottom, 0.f),
                     std::min(e.box.right, static_cast<float>(Screen::width)),
                     std::min(e.box.top, static_cast<float>(Screen::height))};
    for (const Cover& c : covers_)
      if (c.order > e.order && Inside(c.box, on, 0.5f)) return true;
    return false;
  }

  void Walk(GameObject& o, float alpha, std::string owner, int& order,
            const std::multimap<std::string, RectBox>& drawn) {
    if (!o.activeSelf()) return;
    if (auto* g = o.GetComponent<CanvasGroup>()) alpha *= g->alpha;
    if (alpha <= 0.02f) return;
    ++order;
    const auto* rt = o.GetComponent<RectTransform>();
    const auto* img = o.GetComponent<Image>();
    const auto* text = o.GetComponent<Text>();
    const auto* button = o.GetComponent<Button>();
    if (rt) {
      const RectBox box = BoxOf(*rt);
      const float a = img ? img->color.a * alpha : 0;
      const bool fullScreen = box.left <= 1 && box.bottom <= 1 && box.right >= Screen::width - 1 &&
                              box.top >= Screen::height - 1;
      if (img && (a >= 0.9f || (fullScreen && img->raycastTarget))) covers_.push_back({box, order});
      if (button && !fullScreen && (a > 0.05f || (img && img->raycastTarget))) {
        owner = o.Path();
        items_.push_back({o.Path(), owner, box, order, false, ""});
      }
      if (text && !text->text.empty() && text->color.a * alpha > 0.05f) {
        auto it = drawn.find(o.Path());
        if (it != drawn.end()) {
          const std::string self = o.Path();
          items_.push_back({self, owner.empty() ? self : owner, it->second, order, true, text->text});
        }
      }
    }
    for (auto& c : o.children()) Walk(*c, alpha, owner, order, drawn);
  }

  bool ok_ = true;
  std::vector<Shown> items_;
  std::vector<Cover> covers_;
};

// The game in this process on a fresh folder.
class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Backend::ResetProcessState();
    dir_ = FreshDir(std::string("layout_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    app_.reset();
    Backend::ResetProcessState();
    fs::remove_all(dir_);
  }
  void Launch(bool skipTutorial) {
    AppOptions o;
    o.headless = true;
    o.dataDir = dir_;
    o.seed = 5;
    o.memoryStore = true;
    o.skipTutorial = skipTutorial;
    o.clock = DateTime::FromCivil(2026, 12, 23, 9, 0, 0, DateTimeKind::Local);
    app_ = std::make_unique<App>(o);
    ASSERT_TRUE(app_->Init());
  }
  std::string Run(const std::string& cmd) { return app_->automation().Run(cmd).value_or(""); }
  static bool Shown(const std::string& path) {
    GameObject* o = GameObject::Find(path);
    return o && o->activeInHierarchy();
  }

  // Checks the frame; each fault is reported once, with the state it was
  // first seen in.
  // MC_LAYOUT_SHOTS=DIR keeps every screen looked at as DIR/NNN.png, to see them all.
  void Check(const std::string& state) {
    std::string shot;
    if (const char* dir = std::getenv("MC_LAYOUT_SHOTS")) {
      char n[16];
      std::snprintf(n, sizeof n, "/%03d.png", shots_++);
      shot = dir + std::string(n);
      std::ofstream(std::string(dir) + "/index.txt", std::ios::app) << n + 1 << " " << state << "\n";
    }
    Look look(app_->engine(), shot);
    ASSERT_TRUE(look.ok());
    std::vector<std::string> faults = look.Faults();
    // A tutorial step's text keeps clear of what the step shows.
    GameObject* hole = GameObject::Find("GameField/Tutorial/visibleArea");
    GameObject* note = GameObject::Find("GameField/Tutorial/frame");
    if (hole && note && hole->activeInHierarchy() && note->activeInHierarchy()) {
      const RectBox a = BoxOf(*hole->GetComponent<RectTransform>());
      const RectBox b = BoxOf(*note->GetComponent<RectTransform>());
      if (Overlap(a, b, 2)) faults.push_back("the tutorial's text " + Describe(b) + " lies over what it shows " + Describe(a));
    }
    for (const std::string& f : faults)
      if (reported_.insert(f).second) ADD_FAILURE() << state << ": " << f;
  }

  std::string dir_;
  std::unique_ptr<App> app_;
  std::set<std::string> reported_;
  int shots_ = 0;
};

// The bot's hands, looking at every new screen before each press.
class CheckingHands : public sim::Hands {
 public:
  CheckingHands(App& app, std::function<void(const std::string&)> check) : app_(app), check_(std::move(check)) {}
  std::string Do(const std::string& command, const std::string& why) override {
    const bool press = text::StartsWith(command, "tap ") || text::StartsWith(command, "drag ") ||
                       text::StartsWith(command, "key ");
    if (press) {
      // A new set of shown things (a window, a step, a line) is looked at once.
      const std::string now = Signature();
      if (now != last_) {
        // Looked at once it has come to rest (bars and windows slide and grow in).
        app_.automation().Run("settle 5");
        check_("before \"" + command + "\" (" + why + ")");
        last_ = now;
      }
      seenPress_.insert(command.substr(command.find(' ') + 1));
    }
    return app_.automation().Run(command).value_or("");
  }
  sim::ScreenView Look() override {
    return sim::ScreenView::Take({"GameField", "Options", "Loading"},
                                 {"GameField/Templates", "GameField/Characters", "GameField/Renovation"});
  }
  sim::ScreenView LookAll() override { return sim::ScreenView::Take({"GameField", "Options", "Loading"}); }
  double Clock() const override { return app_.engine().unscaledTime; }
  bool Pressed(const std::string& prefix) const {
    return std::any_of(seenPress_.begin(), seenPress_.end(),
                       [&](const std::string& p) { return text::StartsWith(p, prefix); });
  }

 private:
  // The shown buttons and labels with their texts and places.
  std::string Signature() {
    std::ostringstream s;
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
      if (!o.activeSelf()) return;
      if (o.GetComponent<Button>() || o.GetComponent<Text>()) {
        const auto* rt = o.GetComponent<RectTransform>();
        s << o.name << (rt ? static_cast<int>(rt->WorldBox().left) / 8 : 0) << ","
          << (rt ? static_cast<int>(rt->WorldBox().bottom) / 8 : 0);
        if (auto* t = o.GetComponent<Text>()) s << t->text;
        s << ";";
      }
      for (auto& c : o.children()) walk(*c);
    };
    for (Scene* sc : app_.engine().scenes().loadedScenes())
      for (auto& r : sc->roots) walk(*r);
    return s.str();
  }

  App& app_;
  std::function<void(const std::string&)> check_;
  std::string last_;
  std::set<std::string> seenPress_;
};

// A bot plays the sample game from a fresh start (the story's opening, the
// tutorial, every chapter's dialogue and title cards, the windows it opens)
// to the story's end; every screen it meets is looked at.
TEST_F(LayoutTest, NothingOverlapsOrLeavesTheScreenThroughTheWholeStory) {
  Launch(false);
  CheckingHands hands(*app_, [this](const std::string& state) { Check(state); });
  sim::Bot bot(hands);
  std::ifstream in(std::string(MC_CONTENT_DIR) + "/chapters/chapters.json");
  const auto index = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(index.is_object() && index["chapters"].is_array());
  const int chapters = static_cast<int>(index["chapters"].size());
  for (int turn = 0; turn < 20000 && Backend::GetInt("CurrentChapter", 0) < chapters && hands.Clock() < 4 * 3600;
       ++turn)
    bot.Play();
  EXPECT_GE(Backend::GetInt("CurrentChapter", 0), chapters) << "the bot did not finish the story";
  // The states the walk went through.
  for (const char* seen : {"GameField/Tutorial", "GameField/Talk/frame", "GameField/ChapterTitle/back",
                           "GameField/LocationCaption/back", "GameField/ChapterBegin/back", "GameField/Tasks/"})
    EXPECT_TRUE(hands.Pressed(seen)) << "the bot never pressed " << seen;
}

// The windows and views a player opens on their own, and the board's
// messages: each is looked at.
TEST_F(LayoutTest, NothingOverlapsOrLeavesTheScreenInAnyWindow) {
  Launch(true);
  Run("set chapter00_start 1");
  for (int i = 0; i < 200 && !GameObject::Find("GameField/Board/Field/31"); ++i) app_->engine().Advance(0.1);
  ASSERT_NE(GameObject::Find("GameField/Board/Field/31"), nullptr);
  Run("wait 3");
  Run("settle 20");
  Check("board");
  struct Case {
    const char* name;
    std::vector<std::string> open;
    const char* shown;  // what must be open
    const char* close = "key back";
    double wait = 1.2;
  };
  // A character's window, and its purchase confirmation over it.
  {
    auto* info = GameObject::Find("GameField/CustomerInfo")->GetComponent<CustomerInfo>();
    GameObject* people = GameObject::Find("GameField/Characters");
    ASSERT_TRUE(info && people && !people->children().empty());
    SpriteCharacter* who = nullptr;
    for (auto& c : people->children())
      if (!who) who = c->GetComponent<SpriteCharacter>();
    ASSERT_NE(who, nullptr);
    info->Show(*who, false);
    Run("wait 1.2");
    Check("a character");
    for (int i = 1; i <= 4; ++i)  // the first-time guide's notes
      if (GameObject* note = GameObject::Find("GameField/CustomerInfo/frame/help" + std::to_string(i));
          note && note->activeInHierarchy())
        Run("tap GameField/CustomerInfo/frame/help" + std::to_string(i));
    if (Shown("GameField/CustomerInfo/frame/upgrade")) {
      ASSERT_EQ(Run("tap GameField/CustomerInfo/frame/upgrade"), "ok");
      Run("wait 0.5");
      ASSERT_TRUE(Shown("GameField/CustomerInfo/frame/confirmation"));
      Check("a character's purchase confirmation");
      Run("tap GameField/CustomerInfo/frame/confirmation/upgradeClose");
    }
    Run("key back");
    Run("wait 1.2");
    Run("settle 5");
  }
  const Case cases[] = {
      {"item panel", {"tap GameField/Board/Field/31"}, "GameField/InfoPanel", ""},
      {"options", {"tap GameField/TopBar/settings"}, "Options"},
      {"energy", {"tap GameField/TopBar/Energy"}, "GameField/BuyEnergy"},
      {"level", {"tap GameField/TopBar/Lvl"}, "GameField/NewLevel"},
      {"storage", {"tap GameField/BottomBar/storage"}, "GameField/Storage"},
      {"chain", {"tap GameField/Board/Field/31", "tap GameField/InfoPanel/infoButton"}, "GameField/ItemInfo"},
      {"shop", {"tap GameField/BottomBar/shop"}, "GameField/Shop"},
      {"quit", {"key back"}, "GameField/MessageBox"},
      {"location view", {"tap GameField/BottomBar/map"}, "GameField/BottomBar/play", ""},
      {"characters", {"tap GameField/BottomBar/collectables"}, "GameField/Collection"},
      {"tasks", {"tap GameField/BottomBar/cafes"}, "GameField/Tasks"},
      {"not enough gems", {}, "GameField/BoardIsFull", "", 0.3},
      {"level up", {"set Exp 1"}, "GameField/NewLevel"},
  };
  for (const Case& c : cases) {
    std::string answers;
    for (const std::string& cmd : c.open) answers += Run(cmd) + "; ";
    if (c.open.empty() && std::string(c.shown) == "GameField/BoardIsFull")
      GameObject::Find("GameField")->GetComponent<GameField>()->Message("notenoughgems");
    Run("wait " + std::to_string(c.wait));
    GameObject* w = GameObject::Find(c.shown);
    ASSERT_NE(w, nullptr) << c.name;
    EXPECT_TRUE(w->activeInHierarchy()) << c.name << ": " << c.shown << " is not shown (" << answers << ")";
    Check(c.name);
    if (std::string(c.name) == "location view") {
      // The delivery rush's button as a rush shows it here, with its clock.
      GameObject* rush = GameObject::Find("GameField/deliveryRushMainScreen");
      ASSERT_NE(rush, nullptr);
      rush->SetActive(true);
      rush->FindChild("label")->GetComponent<Text>()->text = "23h 59m";
      Run("wait 0.1");
      Check("the delivery rush in the location view");
      rush->SetActive(false);
    }
    if (*c.close) Run(c.close);
    Run("wait 1.2");
    Run("settle 5");
  }
}

}  // namespace
}  // namespace mc::testing
