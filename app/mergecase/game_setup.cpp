// Content folders and scene registration shared by the front ends.
#include "app/mergecase/game_setup.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/board/game_field.h"
#include "game/screens/board_screen_builder.h"
#include "game/ui/screen_widgets.h"
#include "game/ui/take_screenshot.h"
#include "game/events/event_boards.h"
#include "game/localisation/localization_loader.h"
#include "game/services/startup_scene.h"
#include "game/screens/story_builder.h"
#include "game/world/location.h"

namespace mc {

void SetUpGame(Engine& engine, const GameSetup& setup) {
  // Everything the game reads comes from the one content folder.
  LocalizationLoader::SetMainTablePath(setup.contentDir + "/text/main.tsv");
  widgets::SetArtFolder(setup.contentDir + "/art");

  engine.scenes().Register("startup", [](Scene& s) { BuildStartupScene(s); });
  // The main board and the event boards: a board scene first lets the
  // controller of another board step down (game/events/event_boards.h).
  auto boardScene = [setup](Scene& s, const std::string& kind) {
    EventBoards::TakeOver(kind == "main" ? "" : kind);
    BoardCoreOptions o;
    o.contentDir = setup.contentDir;
    o.boardKind = kind;
    BoardScreen screen = BuildBoardScreen(s, o);
    if (!screen.ok()) {
      Log::Error("The board could not be built: " + screen.error);
      if (kind != "main") {
        // An event board the content cannot build: that event is off, and
        // the player goes back to the main board.
        EventBoards::ReturnToMain();
        return;
      }
      // The catalogue was readable at start; the main board is what the
      // game cannot run without: the front end says where and stops.
      if (setup.onBroken) setup.onBroken(screen.error);
      return;
    }
    // The story plays on the main board; an event board has none. A broken
    // chapter pack leaves out its broken parts (or the story) and says so.
    if (kind == "main") BuildStory(*screen.field, setup.contentDir, setup.seed ? *setup.seed : 0);
    if (setup.screenshotComponent && setup.screenshotComponent())
      screen.field->gameObject()->AddComponent<TakeScreenshot>();
  };
  engine.scenes().Register("game", [boardScene](Scene& s) { boardScene(s, "main"); });
  // The story's locations, after the start-up and board scenes; the event
  // boards after them.
  LocationScenes::Register(engine.scenes(), setup.contentDir);
  for (const char* kind : {"fair", "christmas"})
    engine.scenes().Register(kind, [boardScene, kind](Scene& s) { boardScene(s, kind); });
}

}  // namespace mc
