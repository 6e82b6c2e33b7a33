// Location files: the sample locations load whole and hang together; a
// broken file names its file, object and field, and builds an empty world
// instead of taking the game down.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include <unistd.h>

#include "engine/anim/animator.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/core/log.h"
#include "game/world/interactive_object.h"
#include "game/world/location_camera.h"
#include "game/world/navigation.h"
#include "game/world/scene_registry.h"
#include "game/world/tile_wall.h"
#include "tests/world/world_test_support.h"

namespace mc::test {
namespace {

// Root of the shipped content, fixed when the test is built. Tests of the sample locations read
// real files beneath it through LocationScenes::ReadIndex and LocationLoader::BuildFile, while the
// fault tests hand JSON text to Build, which reports errors under the name test.json unless
// another is given. Either way the result carries a root object, the location and an error text,
// and the checks read the built objects rather than the JSON.
const std::string kContent = MC_CONTENT_DIR;

using Locations = WorldTest;

// Checks the links between the parts of a location which loading alone does not prove: names the
// story looks up, paths from characters to move points, and picture files on disk. Renaming an
// object or a picture in the content shows up here.
TEST_F(Locations, TheSampleLocationsLoadWholeAndHangTogether) {
  auto entries = LocationScenes::ReadIndex(kContent);
  // Asserted rather than expected, since the next lines index both entries; the order of the index
  // matters too.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "office");
  EXPECT_EQ(entries[1].name, "street");
  for (const auto& e : entries) {
    SCOPED_TRACE(e.file);
    LocationLoadResult r = LocationLoader::BuildFile(kContent + "/locations", e.file);
    ASSERT_TRUE(r.ok()) << r.error;
    Location& loc = *r.location;
    EXPECT_EQ(loc.locationName, e.name);
    ASSERT_TRUE(loc.navigation);
    ASSERT_TRUE(loc.camera);
    // The registry is local to each turn of the loop and is filled by Rebuild, so it has to come
    // after BuildFile has created the objects.
    SceneRegistry reg(nullptr);
    reg.Rebuild();
    // Everything the story asks of a sample location is there.
    EXPECT_GE(reg.movePoints.size(), 4u);
    ASSERT_TRUE(reg.Find("vesperin"));
    ASSERT_TRUE(reg.Find("anna"));
    EXPECT_TRUE(reg.FindAnimator("vesperin"));
    EXPECT_TRUE(reg.Find("anna")->provider());
    std::vector<TileWall*> walls;
    std::vector<StateObject*> states;
    r.root->GetComponentsInChildren<TileWall>(walls);
    r.root->GetComponentsInChildren<StateObject>(states);
    EXPECT_GE(walls.size(), 2u);
    EXPECT_GE(states.size(), 1u);
    Animator* a = reg.FindAnimator("vesperin");
    for (const char* s : {"Idle", "Walk", "Talk"}) EXPECT_TRUE(a->HasState(s)) << s;
    // Every character can reach every move point, which stands on a walkable cell.
    NavigationComponent& nav = *loc.navigation;
    for (auto& p : reg.movePoints) {
      const Vec3 at = *p->groundPosition();
      // A move point has a ground position, while walkability is kept per grid cell, so the
      // position is converted to its cell first.
      const CellPos c = nav.GetNodePosition(at);
      EXPECT_TRUE(nav._data->IsWalkable(c.x, c.y)) << p->gameObject()->name;
      for (auto& who : reg.interactiveObjectComponents) {
        // A character is recognised by having either a provider, with its front and back
        // skeletons, or an animator. An interactive object with neither never walks, so no path is
        // asked of it.
        if (!who->provider() && !who->animator) continue;  // props
        EXPECT_TRUE(nav.GetPath(who->isoObject->position(), at))
            << who->gameObject()->name << " to " << p->gameObject()->name;
      }
    }
    // Every picture named exists in the content.
    std::set<std::string> pictures(loc.world->floor.sprites.begin(), loc.world->floor.sprites.end());
    // Picture names are gathered from each kind of component that draws: floor tiles, sprites,
    // state objects, walls, animator frames and skeleton clips. The set keeps a name used many
    // times down to one file check. A new component that names pictures has to be added here, or
    // its missing files go unnoticed.
    std::vector<IsoSprite*> sprites;
    r.root->GetComponentsInChildren<IsoSprite>(sprites);
    // An empty sprite name means the object has no picture of its own; without the test it would
    // be looked up as a file called ".png".
    for (auto* s : sprites) if (!s->sprite.empty()) pictures.insert(s->sprite);
    for (auto* s : states) pictures.insert(s->pictures.begin(), s->pictures.end());
    for (auto* w : walls) pictures.insert(w->sprite());
    std::vector<Animator*> animators;
    r.root->GetComponentsInChildren<Animator>(animators);
    for (auto* an : animators)
      for (auto& st : an->controller->states) {
        pictures.insert(st.frames.begin(), st.frames.end());
        pictures.insert(st.backFrames.begin(), st.backFrames.end());
      }
    for (auto& sk : reg.skeletonAnimations)
      for (auto& clip : sk->skeletonData->animations) pictures.insert(clip.frames.begin(), clip.frames.end());
    for (const std::string& p : pictures)
      EXPECT_TRUE(std::filesystem::exists(kContent + "/art/" + p + ".png")) << p;
    // Each location is removed before the next is built, so the next registry is not filled from
    // two locations at once.
    GameObject::DestroyImmediate(r.root);
  }
}

// Pins the exact wording of load errors. The text narrows from file to object, then to the section
// and field. An object without a name is given by its index, as in "object 0", and rows and
// animator parameters are counted from 0 as well: with rows "...." and "..." on a grid 4 wide, the
// short one is row 1.
TEST_F(Locations, AFaultNamesTheFileTheObjectAndTheField) {
  struct Case {
    const char* json;
    const char* error;
  };
  const Case cases[] = {
      {"{", "test.json: not JSON"},
      {"[]", "test.json: location: must be an object"},
      {R"({"objects": []})", "test.json: location: field \"name\": is missing"},
      {R"({"name": "x", "colour": 1})", "test.json: location: field \"colour\": unknown field"},
      {R"({"name": "x", "objects": [{"name": "desk", "size": [1, -1]}]})",
       "test.json: object \"desk\": field \"size\": must not be negative"},
      {R"({"name": "x", "objects": [{"name": "desk"}, {"name": "desk"}]})",
       "test.json: object \"desk\": field \"name\": another object is named \"desk\""},
      {R"({"name": "x", "objects": [{"position": [1, 1]}]})", "test.json: object 0: field \"name\": is missing"},
      {R"({"name": "x", "objects": [{"name": "desk", "position": "here"}]})",
       "test.json: object \"desk\": field \"position\": must be a list of 2 to 3 numbers"},
      {R"({"name": "x", "navigation": {"sizeX": 4, "sizeY": 2, "rows": ["....", "..."]}})",
       "test.json: location: navigation: field \"rows\": row 1 has 3 cells, the grid 4"},
      {R"({"name": "x", "navigation": {"sizeX": 2, "sizeY": 1, "rows": ["..", ".."]}})",
       "test.json: location: navigation: field \"rows\": 2 rows for a grid of 1"},
      {R"({"name": "x", "navigation": {"sizeX": 2, "sizeY": 1, "rows": [".x"]}})",
       "test.json: location: navigation: field \"rows\": cells are 1 or . (walkable) and 0 or # (blocked)"},
      {R"({"name": "x", "objects": [{"name": "a", "animator": {"states": [{"name": "T", "next": "X"}]}}]})",
       "test.json: object \"a\": animator: state \"T\": next state \"X\" does not exist"},
      {R"({"name": "x", "objects": [{"name": "a", "animator": {"parameters": [{"name": "p", "type": "text"}], "states": [{"name": "T"}]}}]})",
       "test.json: object \"a\": animator: parameter 0: field \"type\": must be bool, trigger, int or float"},
      {R"({"name": "x", "objects": [{"name": "a", "provider": {"front": {"name": "aFront", "animations": [{"name": "I_f"}]}, "back": {"animations": [{"name": "I_b"}]}}}]})",
       "test.json: object \"a\": provider: front: field \"name\": the front skeleton's name must contain \"_f\""},
      {R"({"name": "x", "objects": [{"name": "a", "provider": {"front": {"animations": [{"name": "I_f"}]}}}]})",
       "test.json: object \"a\": provider: field \"back\": is missing"},
      {R"({"name": "x", "objects": [{"name": "a", "skeleton": {"animations": [{"name": "I"}], "start": "J"}}]})",
       "test.json: object \"a\": skeleton: field \"start\": no animation \"J\""},
      {R"({"name": "x", "objects": [{"name": "a", "children": [{"name": "b", "position": [1, 1]}]}]})",
       "test.json: object \"a\": child \"b\": field \"position\": only objects of the location stand on the ground; a child rides on its parent"},
      {R"({"name": "x", "objects": [{"name": "a", "children": [{"name": "p", "movePoint": {}}]}]})",
       "test.json: object \"a\": child \"p\": movePoint: a move point must stand on the ground"},
      {R"({"name": "x", "objects": [{"name": "d", "states": {"states": ["open"], "current": "shut"}}]})",
       "test.json: object \"d\": states: field \"current\": \"shut\" is not one of the states"},
      {R"({"name": "x", "objects": [{"name": "d", "states": {"states": ["a", "b"], "pictures": ["p"]}}]})",
       "test.json: object \"d\": states: field \"pictures\": one picture per state"},
      {R"({"name": "x", "objects": [{"name": "w", "wall": {"hole": [0, 0, 1, 1]}}]})",
       "test.json: object \"w\": wall: field \"sprite\": is missing"},
      {R"({"name": "x", "floor": {"sizeX": 2, "sizeY": 1, "sprites": ["a"], "rows": ["01"]}})",
       "test.json: location: floor: field \"rows\": tiles are digits naming a picture of \"sprites\""},
      {R"({"name": "x", "camera": {"bounds": [2, 1, 0, 0]}})",
       "test.json: camera: field \"bounds\": must be [minX, maxX, minY, maxY]"},
      {R"({"name": "x", "camera": {"zoom": [0, 6]}})",
       "test.json: camera: field \"zoom\": must be [smallest, largest] sizes above 0"},
      {R"({"name": "x", "world": {"tileSize": 0}})",
       "test.json: location: world: field \"tileSize\": must be from 0.01 to 100"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that the log check below can only be met by a line this build
    // wrote.
    Log::ClearCaptured();
    LocationLoadResult r = Build(c.json);
    // The parser's own words follow "not JSON".
    if (std::string(c.error) == "test.json: not JSON") EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
    else EXPECT_EQ(r.error, c.error) << c.json;
    // Never down: the root is there with an empty world, and the fault is logged.
    ASSERT_NE(r.root, nullptr);
    // Nothing half built may remain. In the case of two objects named "desk" the first is valid by
    // itself, yet it must be gone as well.
    EXPECT_EQ(r.root->childCount(), 0u) << c.json;
    EXPECT_TRUE(r.root->GetComponent<IsoWorld>());
    EXPECT_TRUE(Log::Contains(std::string("Location ") + c.error)) << c.json;
    GameObject::DestroyImmediate(r.root);
  }
}

// Some faults in the grid are corrected and logged while the load still succeeds. Divider 7
// becomes 5, so a 2 by 2 grid has 10 by 10 cells. Only two rows of ten are given: row 1 is all
// ones, so cell (3,1) is walkable, and row 2 is missing, so (3,2) is blocked.
TEST_F(Locations, AuthoredGridFaultsAreMendedNotRefused) {
  // A divider above 5 and rows short of the grid load, with log lines.
  LocationLoadResult r = Build(R"({"name": "x", "navigation": {"sizeX": 2, "sizeY": 2, "divider": 7,
      "defaultWalkable": false, "rows": ["0000000000", "1111111111"]}})");
  ASSERT_TRUE(r.ok()) << r.error;
  NavigationData& d = *r.location->navigation->_data;
  EXPECT_EQ(d.divider(), 5);
  EXPECT_TRUE(Log::Contains("divider 7 is outside 1..5; using 5"));
  EXPECT_TRUE(Log::Contains("the missing cells are blocked"));
  EXPECT_TRUE(d.IsWalkable(3, 1));
  EXPECT_FALSE(d.IsWalkable(3, 2));
  // Footprints that block take their cells off the grid.
  LocationLoadResult b = Build(R"({"name": "y", "navigation": {"sizeX": 4, "sizeY": 2, "divider": 2},
      "objects": [{"name": "desk", "position": [1, 0.5], "size": [2, 1], "blocks": true}]})");
  ASSERT_TRUE(b.ok()) << b.error;
  NavigationData& nd = *b.location->navigation->_data;
  // With divider 2 the 4 by 2 grid has 8 by 4 cells, each half a unit wide. The desk covers x from
  // 1 to 3 and y from 0.5 to 1.5, which is cells 2 to 5 across and 1 to 2 down. Checking the whole
  // grid also catches a footprint that blocks one cell too many at its far edges.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(nd.IsWalkable(x, y), !(x >= 2 && x <= 5 && y >= 1 && y <= 2)) << x << "," << y;
}

TEST_F(Locations, TheIndexLeavesOutWhatItCannotUse) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const std::string dir = ::testing::TempDir() + "/locations_index_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir + "/locations");
  // Only a.json is usable. The others are a path leading out of the folder, a file that does not
  // exist, a second location named "yard", and an entry that is not text. Of two files with one
  // name, the earlier in the index wins.
  std::ofstream(dir + "/locations/index.json") << R"({"locations": ["a.json", "../b.json", "missing.json", "c.json", 4]})";
  std::ofstream(dir + "/locations/a.json") << R"({"name": "yard"})";
  std::ofstream(dir + "/locations/c.json") << R"({"name": "yard"})";
  std::string error;
  auto entries = LocationScenes::ReadIndex(dir, &error);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].file, "a.json");
  EXPECT_TRUE(Log::Contains("\"../b.json\" is not a file of the locations folder"));
  EXPECT_TRUE(Log::Contains("missing.json: cannot be read"));
  EXPECT_TRUE(Log::Contains("c.json: another location is named \"yard\""));
  // A filled error does not mean that nothing was read: it is set here although one entry came
  // back.
  EXPECT_FALSE(error.empty());
  // Registered as scenes after those there are; a name taken is left out.
  SceneManager& sm = engine_->scenes();
  // Register returns how many scenes it added. The new scene gets index 1, behind the one already
  // there, and a second call adds nothing because "yard" is taken by then.
  EXPECT_EQ(LocationScenes::Register(sm, dir), 1);
  EXPECT_EQ(sm.BuildIndexOf("yard"), 1);
  EXPECT_EQ(LocationScenes::Register(sm, dir), 0);
  std::filesystem::remove_all(dir);
}

// Damages a real file at random, 150 times over, and asks for one of two outcomes: a location that
// loads, or a named error with an empty world.
TEST_F(Locations, DamagedFilesAreReportedAndNeverTakeTheGameDown) {
  std::ifstream in(kContent + "/locations/office.json", std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(in)), {});
  // The length guards the edits below. Four edits remove at most 32 characters, so the text never
  // becomes empty and the remainder by its size stays defined.
  ASSERT_GT(good.size(), 1000u);
  // A fixed seed makes a run repeat the same damage, so a failing round can be reproduced.
  std::mt19937 rng(99);
  int broken = 0;
  for (int round = 0; round < 150; ++round) {
    std::string text = good;
    const int edits = 1 + static_cast<int>(rng() % 4);
    const std::string swaps = "{}[],:\"0-9e.#x", inserts = "\"-9.5,[]{}";
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = rng() % text.size();
      switch (rng() % 3) {
        case 0: text.erase(at, 1 + rng() % 8); break;
        case 1: text[at] = swaps[rng() % swaps.size()]; break;
        default: text.insert(at, std::string(1 + rng() % 3, inserts[rng() % inserts.size()])); break;
      }
    }
    LocationLoadResult r = Build(text, "office.json");
    ASSERT_NE(r.root, nullptr);
    // Damage may leave a valid file, for instance when it only alters a digit, so a successful
    // load is accepted too.
    if (!r.ok()) {
      ++broken;
      EXPECT_EQ(r.error.rfind("office.json: ", 0), 0u) << r.error;
      EXPECT_EQ(r.root->childCount(), 0u);
    }
    Step();  // a frame with it: walls, cameras and walkers start
    GameObject::DestroyImmediate(r.root);
  }
  // Shows that the rounds did reach the error path; a loader that quietly accepted most damaged
  // files would fail here.
  EXPECT_GT(broken, 100);
}

// The error gives the file name without its folder, and the caller still gets a root with an
// IsoWorld, just as for a file with faulty contents.
TEST_F(Locations, AFileThatCannotBeReadBuildsAnEmptyWorld) {
  LocationLoadResult r = LocationLoader::BuildFile("/nonexistent", "gone.json");
  EXPECT_EQ(r.error, "gone.json: cannot be read");
  ASSERT_NE(r.root, nullptr);
  EXPECT_TRUE(r.root->GetComponent<IsoWorld>());
}

}  // namespace
}  // namespace mc::test
