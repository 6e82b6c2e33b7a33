// Builds the board's objects in the active scene.
#include "game/screens/board_builder.h"

#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/ui.h"
#include "game/board/catalogue_loader.h"
#include "game/board/field_cell.h"
#include "game/board/floating_message.h"
#include "game/board/game_field.h"
#include "game/board/loot_box.h"
#include "game/customers/sprite_character.h"
#include "game/localisation/localized_string.h"

namespace mc {
namespace {

#ifdef MC_CONTENT_DIR
// A build may fix the content folder here. BuildBoardCore falls back on this value only when its
// options name no folder.
constexpr const char* kContentDir = MC_CONTENT_DIR;
#else
constexpr const char* kContentDir = "content";
#endif

constexpr Vec3 kRootAt{540, 960, 0};  // the board controller sits at the screen centre

// Shared by the Make functions below. artDir must be set before the first call to Picture, which
// reads picture sizes from that folder.
struct Maker {
  std::string artDir;

  // A zero width means "no rectangle yet": Picture or Label then adds one. A height given without
  // a width is ignored.
  GameObject* Obj(const std::string& name, GameObject* parent, Vec3 at = {}, Vec3 size = {}) {
    GameObject* o = GameObject::Create(name, parent);
    o->localPosition = at;
    if (size.x > 0) o->AddComponent<RectTransform>()->size = size;
    return o;
  }
  // A picture at its natural size (read from its PNG) unless a size is given.
  Image* Picture(GameObject* o, const std::string& sprite, bool raycast, Vec3 size = {}) {
    // Both stay 0 for an empty sprite name, which is how the size choice below knows that there is
    // no natural size.
    int w = 0, h = 0;
    // The natural size is registered even when the caller gives its own, as the sprite may be
    // drawn elsewhere at full size.
    if (!sprite.empty() && CatalogueLoader::PngSize(artDir + "/" + sprite + ".png", w, h))
      Sprites::SetSize(sprite, static_cast<float>(w), static_cast<float>(h));
    auto* rt = o->GetComponent<RectTransform>();
    if (!rt) rt = o->AddComponent<RectTransform>();
    // The caller's size wins, then the PNG's. With neither, the rectangle keeps the size it had,
    // such as the one Obj gave it.
    if (size.x > 0) {
      rt->size = size;
    } else if (w > 0) {
      rt->size = {static_cast<float>(w), static_cast<float>(h), 0};
    }
    auto* img = o->AddComponent<Image>();
    img->sprite = sprite;
    img->raycastTarget = raycast;
    return img;
  }
  Text* Label(GameObject* o, const std::string& text, float fontSize, Vec3 size = {200, 60, 0}) {
    // The size counts only for an object without a rectangle. On one that Obj or Picture has
    // already sized, the text takes that rectangle.
    if (!o->GetComponent<RectTransform>()) o->AddComponent<RectTransform>()->size = size;
    auto* t = o->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    return t;
  }
};

// The cell's picture takes raycasts, unlike the overlays', so a press lands on the cell and not on
// the marks drawn over it.
GameObject* MakeCellTemplate(Maker& m, GameObject* templates, const char* name, const char* sprite) {
  GameObject* cell = m.Obj(name, templates);
  m.Picture(cell, sprite, true, {BoardLayout::kCellSize, BoardLayout::kCellSize, 0});
  cell->AddComponent<FieldCell>();
  cell->SetActive(false);
  return cell;
}

// An overlay is attached at the item's centre (zero offset); a corner mark is
// drawn off-centre through its rectangle's pivot, so it needs no child object.
void CentreAt(GameObject* o, Vec3 centre) {
  // Turns an offset into a pivot: the rectangle's middle lies (0.5 - pivot) * size from the
  // object. The 34-unit count label centred at x = -42 gets 0.5 + 42 / 34, about 1.74, so it is
  // drawn 42 units to the left. The division needs a rectangle with a real size, hence the call
  // comes after Picture or Label.
  auto* rt = o->GetComponent<RectTransform>();
  rt->pivot = {0.5f - centre.x / rt->size.x, 0.5f - centre.y / rt->size.y, 0};
}

// No size is passed on, so an overlay is drawn at its PNG's natural size, and CentreAt works from
// that size.
GameObject* MakeOverlay(Maker& m, GameObject* templates, const char* name, const char* sprite,
                        Vec3 centre = {}) {
  GameObject* o = m.Obj(name, templates);
  m.Picture(o, sprite, false);
  CentreAt(o, centre);
  o->SetActive(false);
  return o;
}

// Where the corner marks sit on a 120-unit item.
constexpr Vec3 kLowerRight{44, -44, 0};
constexpr Vec3 kUpperRight{44, 44, 0};
constexpr Vec3 kLowerLeft{-42, -44, 0};

void MakeOverlays(Maker& m, GameObject* templates, GameField& f) {
  f.locked = MakeOverlay(m, templates, "Lock", "lock");
  f.energyIcon = MakeOverlay(m, templates, "EnergyMark", "energy_mark", kLowerRight);

  GameObject* special = MakeOverlay(m, templates, "SpecialEnergy", "energy_mark", kLowerLeft);
  // A child starts from the item's centre, not from the corner where its parent is drawn. It
  // therefore needs the same corner offset as the mark to land on it; icon1 below does likewise.
  GameObject* count = m.Obj("count", special);
  m.Label(count, "0", 26, {34, 34, 0});
  CentreAt(count, kLowerLeft);
  f.specialEnergyIcon = special;

  GameObject* timer = MakeOverlay(m, templates, "Timer", "timer", kUpperRight);
  GameObject* icon1 = m.Obj("icon1", timer);
  Image* fill = m.Picture(icon1, "timer_fill", false);
  CentreAt(icon1, kUpperRight);
  fill->fillMethod = FillMethod::Radial360;
  f.timerIcon = timer;

  f.bubble = MakeOverlay(m, templates, "Bubble", "bubble");
  f.checkmark = MakeOverlay(m, templates, "Checkmark", "checkmark", kUpperRight);
  f.sparkle = MakeOverlay(m, templates, "Sparkle", "sparkle");
}

// Plate, text and behaviour share one object, so copying or hiding the template takes them
// together.
void MakeMessage(Maker& m, GameObject* templates, GameField& f) {
  GameObject* msg = m.Obj("BoardIsFull", templates, {}, {900, 110, 0});
  msg->AddComponent<CanvasGroup>();
  // On a plate of its own: it floats over the board and its items.
  Image* plate = m.Picture(msg, "panel", false, {900, 110, 0});
  plate->color = Color(0.1f, 0.11f, 0.17f, 0.95f);
  m.Label(msg, "boardisfull", 54, {900, 110, 0});
  msg->AddComponent<LocalizedString>()->key = "boardisfull";
  msg->AddComponent<FloatingMessage>();
  msg->SetActive(false);
  f.boardIsFull = msg;
}

// The chest with its lid, the content and the tap mark are separate children of the box, so each
// can be moved or shown on its own. Only the dim layer takes raycasts; the pictures above it let
// presses through to it.
void MakeLootBox(Maker& m, GameObject* templates, GameField& f) {
  GameObject* box = m.Obj("LootBox", templates);
  // A dim layer over the whole screen keeps presses off the board. It takes
  // them (the box reads the pointer itself), so a press on the box is
  // answered as taken, never as falling on nothing.
  Image* dim = m.Picture(box, "", true, {1080, 1920, 0});
  dim->color = Color(0, 0, 0, 0.6f);
  box->AddComponent<Button>()->transition = false;
  auto* lb = box->AddComponent<LootBox>();
  GameObject* chest = m.Obj("Chest", box, {0, -100, 0});
  m.Picture(chest, "chest_closed", false, {320, 320, 0});
  GameObject* top = m.Obj("Top", chest, {0, 90, 0});
  m.Picture(top, "chest_lid", false, {320, 140, 0});
  lb->chest = chest;
  lb->top = top;
  GameObject* content = m.Obj("Content", box, {0, 120, 0});
  lb->content = content;
  // Cards stand at x = -320, 0 and 320. Being 280 wide, they leave gaps of 40 and span 920 of the
  // screen's 1080 units. Index i pairs each card with its loot picture.
  for (int i = 0; i < 3; ++i) {
    const float x = (i - 1) * 320.0f;
    GameObject* card = m.Obj("Card" + std::to_string(i), content, {x, 0, 0});
    m.Picture(card, "card_frame", false, {280, 380, 0});
    GameObject* pic = m.Obj("Loot" + std::to_string(i), card, {0, 20, 0});
    // There is no sprite yet, hence no natural size to read, so the size has to be given.
    lb->loot[i] = m.Picture(pic, "", false, {200, 200, 0});
    lb->cards[i] = card;
  }
  // Hangs under the content, so the customer's name and orders move and hide together with the
  // cards.
  GameObject* names = m.Obj("Name", content, {0, -260, 0});
  lb->customerName = m.Label(m.Obj("Label", names), "", 44, {600, 60, 0});
  lb->levelupOrders = m.Label(m.Obj("Orders", names, {0, -60, 0}), "", 36, {300, 50, 0});
  lb->customerNameObj = names;
  GameObject* tap = m.Obj("Tap", box, {120, -220, 0});
  m.Picture(tap, "tap", false, {120, 120, 0});
  lb->tap = tap->AddComponent<CanvasGroup>();
  box->SetActive(false);
  f.lootBox = box;
}

void MakeTopBar(Maker& m, GameObject* root, GameField& f, BoardCore& core) {
  // Offsets count from the root at y = 960, upward: 960 + 900 = 1860, so a bar 120 high reaches
  // exactly the top edge at 1920.
  GameObject* bar = m.Obj("TopBar", root, {0, 900, 0}, {1080, 120, 0});
  bar->AddComponent<CanvasGroup>();
  f.topUI = bar;
  core.topBar = bar;
  // label points at the field's own reference, which lets one loop fill four different members.
  struct Counter { const char* name; const char* icon; float x; Ref<Text>* label; };
  const Counter counters[] = {{"Lvl", "icon_level", -400, &f.lvlLabel},
                              {"Energy", "icon_energy", -135, &f.energyLabel},
                              {"Coins", "icon_star", 135, &f.coinsLabel},
                              {"Gems", "icon_gem", 400, &f.gemsLabel}};
  for (const auto& c : counters) {
    // The screen builder's BuildTopBar finds these slots by name to make them pressable, so a name
    // changed here must be changed there too.
    GameObject* slot = m.Obj(c.name, bar, {c.x, 0, 0});
    m.Picture(m.Obj("Icon", slot, {-60, 0, 0}), c.icon, false, {80, 80, 0});
    *c.label = m.Label(m.Obj("Label", slot, {30, 0, 0}), "0", 44, {140, 60, 0});
  }
}

void MakeBottomBar(Maker& m, GameObject* root, GameField& f, BoardCore& core) {
  GameObject* bar = m.Obj("BottomBar", root, {0, -905, 0}, {1080, 110, 0});
  bar->AddComponent<CanvasGroup>();
  f.bottomUI = bar;
  // The field and the core refer to this same object. BuildBottomBar later restyles it in place,
  // and BoardButtons wires its Button.
  GameObject* storage = m.Obj("Storage", bar, {380, 0, 0});
  m.Picture(storage, "storage", true, {180, 100, 0});
  storage->AddComponent<Button>();
  f.storage = storage;
  core.storageButton = storage;
}

}  // namespace

Vec3 BoardLayout::CellCentre(int index) {
  // Before the first frame's layout scale; GameField applies 1.08 on portrait screens.
  const int col = index % GameField::fieldWidth, row = index / GameField::fieldWidth;
  // 3 and 4 are the middle column and row of the 7 by 9 grid. Index 0 gives (120, 1420), the upper
  // left cell; index 31 gives the centre (540, 860); index 62 gives (960, 300), the lower right.
  return {kGridX + (col - 3) * kCellSize, kGridY + (4 - row) * kCellSize, 0};
}

// Fills a GameField that is not yet part of the scene: the Make functions and the content loaders
// write their results through f, and the finished field is attached to the root at the end. The
// first content error stops the remaining loads and removes the whole tree.
BoardCore BuildBoardCore(const BoardCoreOptions& options) {
  BoardCore core;
  Maker m;
  const std::string contentDir = options.contentDir.empty() ? kContentDir : options.contentDir;
  m.artDir = contentDir + "/art";
  GameObject* root = GameObject::Create("GameField");
  root->localPosition = kRootAt;
  // Owned here until it is attached, so the error return below frees it. f stays valid across the
  // later move, which hands over the pointer and not the object.
  auto field = std::make_unique<GameField>();
  GameField& f = *field;

  // Grid positions are screen positions, while the board is a child of the root: (540, 860) less
  // (540, 960) gives (0, -100).
  GameObject* board = m.Obj("Board", root, {BoardLayout::kGridX - kRootAt.x, BoardLayout::kGridY - kRootAt.y, 0});
  f.fieldCG = board->AddComponent<CanvasGroup>();
  // 980 by 1260 units; even at the portrait scale of 1.08 the width is about 1058 and fits the
  // 1080 of the screen.
  GameObject* grid = m.Obj("Field", board, {}, {7 * BoardLayout::kCellSize, 9 * BoardLayout::kCellSize, 0});
  auto* layout = grid->AddComponent<GridLayout>();
  layout->columns = GameField::fieldWidth;
  layout->cellSize = {BoardLayout::kCellSize, BoardLayout::kCellSize, 0};
  f.fieldTransform = grid;
  // A sibling of the grid rather than its child, so the frame does not count among the cells the
  // grid lays out.
  GameObject* selection = m.Obj("Selection", board);
  m.Picture(selection, "selection", false, {BoardLayout::kCellSize, BoardLayout::kCellSize, 0});
  selection->SetActive(false);
  f.selection = selection;

  MakeTopBar(m, root, f, core);
  MakeBottomBar(m, root, f, core);

  GameObject* templates = m.Obj("Templates", root);
  core.templates = templates;
  f.fieldCell1 = MakeCellTemplate(m, templates, "Cell1", "cell_light");
  f.fieldCell2 = MakeCellTemplate(m, templates, "Cell2", "cell_dark");
  MakeOverlays(m, templates, f);
  MakeMessage(m, templates, f);
  MakeLootBox(m, templates, f);
  GameObject* catalogue = m.Obj("Catalogue", templates);
  GameObject* characters = m.Obj("Characters", root);

  auto content = [&](const std::string& given, const char* file, std::string& name) {
    // Set even when the text comes from the options, because the loaders take a file name along
    // with the text.
    name = contentDir + "/catalogue/" + file;
    if (!given.empty()) return given;
    return CatalogueLoader::ReadFile(name, &core.error);
  };
  std::string file;
  std::string text = content(options.chainsJson, "chains.json", file);
  // Each step runs only while no error is stored. If boards.json cannot be read, for example, its
  // parsing and both character steps are skipped, and the read error is the one reported.
  if (core.error.empty()) core.error = CatalogueLoader::LoadChains(file, text, f, *catalogue, m.artDir);
  if (core.error.empty()) text = content(options.boardsJson, "boards.json", file);
  if (core.error.empty()) core.error = CatalogueLoader::LoadBoard(file, text, options.boardKind, f);
  if (core.error.empty()) text = content(options.charactersJson, "characters.json", file);
  if (core.error.empty()) core.error = CatalogueLoader::LoadCharacters(file, text, f, *characters, SpriteCharacter::Make);
  if (!core.error.empty()) {
    Log::Error("Board content: " + core.error);
    // The field was never handed to the core, so ok() is false, and a caller should use nothing
    // but the error.
    GameObject::DestroyImmediate(root);
    return core;
  }
  // BuildSystems copies these names into BoardSounds, so they must be set before this function
  // returns.
  f.sfxMerge = "merge";
  f.sfxWoosh = "window";
  f.sfxBtn = "btn";
  f.sfxBox = "box";
  f.sfxOrder = "order";
  f.sfxChapter = "chaptertitle";
  f.sfxMissionApply = "missionapply";
  f.sfxNewLvl = "newlvl";
  if (!options.createField) {
    // The grid is made later by CreateField().
    f.fieldTransform.reset();
  }
  // Taken before the move below empties the pointer.
  GameField* raw = field.get();
  // Attached last: its creation step sees every reference wired.
  root->AttachComponent(std::move(field));
  // The grid was withheld only during the creation step; CreateField() needs it back.
  if (!options.createField) raw->fieldTransform = grid;
  core.field = raw;
  core.root = root;
  return core;
}

}  // namespace mc
