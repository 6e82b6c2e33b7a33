// A board screen of the sample game's own content (catalogue, events,
// texts) with a service object holding a server time, for the tests of the
// timed events and the locations.
#pragma once
#include <string>

#include "engine/core/scene.h"
#include "game/board/catalogue_loader.h"
#include "game/board/game_field.h"
#include "game/board/tile.h"
#include "game/screens/board_buttons.h"
#include "game/screens/board_screen_builder.h"
#include "game/ui/message_box.h"
#include "game/events/event_boards.h"
#include "game/events/event_button.h"
#include "game/events/the_fair.h"
#include "game/localisation/localization_loader.h"
#include "screen_test_support.h"

namespace mc::testing {

inline DateTime Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return DateTime::FromCivil(y, mo, d, h, mi, s, DateTimeKind::Utc);
}

class EventsTest : public ScreenTest {
 protected:
  EventsTest() {
    EventButton::ResetProcessState();
    EventBoards::ResetProcessState();
  }
  // The service object with the server time `now` and `config` in force.
  void Serve(DateTime now, const std::string& config = "") {
    if (!backend) {
      GameObject* o = GameObject::Create("Backend");
      backend = o->AddComponent<Backend>();
      backend->enabled = false;
      Backend::startScene = false;
      GameObject::Create("Texts")->AddComponent<LocalizationLoader>();
    }
    backend->remoteConfig = Backend::GetConfigFromString(config);
    backend->ApplyServerTime(now);
  }
  // Builds a board screen of `kind` ("main", "fair", "christmas") as its scene would.
  GameField* Build(const std::string& kind = "main", const std::string& chainsJson = "") {
    EventBoards::TakeOver(kind == "main" ? "" : kind);
    BoardCoreOptions o;
    o.boardKind = kind;
    o.chainsJson = chainsJson;
    // A catalogue of a test's own has no characters or boards of the sample.
    if (!chainsJson.empty()) {
      o.charactersJson = R"({"characters": []})";
      o.boardsJson = R"({"boards": {"main": {"boardPrefix": "", "boardConfig": "", "containerOnMergeMax": ["chest"],
                                           "onMergeRandomTile": ["energy_1"]}}})";
    }
    screen = BuildBoardScreen(*engine_.scenes().persistentScene(), o);
    EXPECT_TRUE(screen.ok()) << screen.error;
    f = screen.field;
    Step();
    return f;
  }
  // Moves the game time on without playing the frames between.
  void Later(double seconds) { backend->ApplyServerTime(Backend::currentTime().AddSeconds(seconds)); }
  void Seconds(double s) { engine_.Advance(s, 1.0 / 60); }
  template <typename T>
  T* Find(const std::string& path) {
    GameObject* o = GameObject::Find(path);
    return o ? o->GetComponent<T>() : nullptr;
  }
  bool ShownAt(const std::string& path) {
    GameObject* o = GameObject::Find(path);
    return o && o->activeInHierarchy();
  }
  void Press(const std::string& path) {
    auto* b = Find<Button>(path);
    ASSERT_TRUE(b) << path;
    b->Click();
    Step();
  }
  std::string TextAt(const std::string& path) {
    auto* t = Find<Text>(path);
    return t ? t->text : "<none>";
  }

  // Puts an item of `name` into the first free cell.
  Tile* Put(const std::string& name) {
    for (int i = 0; i < GameField::kCells; ++i)
      if (!f->TileAt(i)) return f->Spawn(f->FindTile(name), f->Cell(i), false);
    return nullptr;
  }
  int Count(const std::string& name) {
    int n = 0;
    for (int i = 0; i < GameField::kCells; ++i) n += f->TileAt(i) && f->TileAt(i)->name() == name;
    return n;
  }

  Backend* backend = nullptr;
  BoardScreen screen;
  GameField* f = nullptr;
};

}  // namespace mc::testing

namespace mc::testing {
// The sample game's configuration text with `extra` lines after its own
// (the last line of a key wins) and before its developer section.
inline std::string SampleConfig(const std::string& extra = "") {
  std::string error;
  std::string text = CatalogueLoader::ReadFile(std::string(MC_CONTENT_DIR) + "/config/config.txt", &error);
  const auto developer = text.find("#developer");
  return text.substr(0, developer) + "\n" + extra + "\n" +
         (developer == std::string::npos ? "" : text.substr(developer));
}
}  // namespace mc::testing
