// Builders of the renovatable locations, the map, the new-cafe window and the
// location caption.
#include "game/screens/location_builders.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "engine/core/input.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "game/board/catalogue_loader.h"
#include "game/board/game_field.h"
#include "game/screens/board_buttons.h"
#include "game/screens/board_screen_links.h"
#include "game/screens/board_screen_builder.h"
#include "game/ui/screen_util.h"
#include "game/screens/screen_layout.h"
#include "game/ui/screen_widgets.h"
#include "game/customers/developer_panel.h"
#include "game/customers/new_level.h"
#include "game/customers/new_level_slot.h"
#include "game/localisation/localized_string.h"
#include "game/locations/location_catalogue.h"
#include "game/locations/location_caption.h"
#include "game/locations/locations_map.h"
#include "game/locations/new_cafe.h"
#include "game/locations/renovation.h"
#include "game/locations/renovation_view.h"

namespace mc {
using namespace widgets;


// ============================================================ pictures

namespace {

// The picture's size also sets the drag area and the two edge markers, which lie at -800 and 800
// from its centre. New artwork with other proportions needs these two numbers changed together.
constexpr float kPictureWidth = 1600, kPictureHeight = 1920;

// Makes a small price button with an icon on the left and an amount on the right. The label
// pointer may be null; the amount can then still be found as the child named "price".
GameObject* Pill(GameObject* parent, const std::string& name, Vec3 at, Color tint, const std::string& icon,
                 Ref<Text>* label) {
  Button* b = MakeButton(parent, name, at, {130, 52, 0}, "", tint);
  Picture(b->gameObject(), "icon", {-38, 0, 0}, {40, 40, 0}, icon, kGold);
  Text* t = Label(b->gameObject(), "price", {18, 0, 0}, {80, 48, 0}, "", 32);
  if (label) *label = t;
  return b->gameObject();
}

// The paintbrush every upgrade of a location copies: the marker with its
// offers, the reward hat and the frame of variant buttons.
GameObject* BuildPaintbrushTemplate(GameObject* parent, bool eventBoard) {
  // Builds the pattern marker once per board. The marker, the reward hat and the variant frame are
  // separate children of the holder, so each can be shown or hidden without the others. The whole
  // holder ends inactive, and BuildLocationPicture copies it into each picture.
  GameObject* holder = Rect(parent, "paintbrush", {}, {110, 110, 0});
  auto* pb = holder->AddComponent<renovation::Paintbrush>();
  Button* paint = MakeButton(holder, "paint", {}, {110, 110, 0}, "paintbrush", Color::White());
  pb->paint = paint;
  GameObject* marker = paint->gameObject();
  // Both offers name the first variant's price (its "price" label).
  pb->initialUpgrade =
      Pill(marker, "initialUpgrade", {0, -80, 0}, Color(0.45f, 0.45f, 0.5f, 1), "icon_star", nullptr)
          ->GetComponent<Button>();
  // Lies exactly over initialUpgrade, so only one of the two offers may be active at a time.
  pb->yes = Pill(marker, "yes", {0, -80, 0}, kGreen, "icon_star", nullptr)->GetComponent<Button>();
  pb->paintCheckmark = Picture(marker, "checkmark", {42, 42, 0}, {44, 44, 0}, "checkmark", kGreen)->gameObject();
  pb->handAnimation = Picture(marker, "hand", {60, -60, 0}, {80, 80, 0}, "hand", Color(1, 0.9f, 0.8f, 1))->gameObject();
  pb->handAnimation->SetActive(false);
  // These labels exist on event boards only. On the main board the matching fields stay unset, so
  // code shared by both boards has to test them before use.
  if (eventBoard) {
    pb->expCount = Label(marker, "expCount", {0, 80, 0}, {160, 44, 0}, "", 34, kGold);
    pb->expPerHourPaintbrush = Label(marker, "expPerHourPaintbrush", {0, 118, 0}, {260, 40, 0}, "", 28);
  }
  pb->hat = Picture(holder, "hat", {0, 40, 0}, {80, 80, 0}, eventBoard ? "ticket_1" : "icon_star", Color::White())
                ->gameObject();
  pb->hat->SetActive(false);

  GameObject* frame = Picture(holder, "frame", {}, {680, 250, 0}, "window_frame",
                              Color(0.13f, 0.15f, 0.24f, 0.96f), true)->gameObject();
  for (int i = 0; i < 4; ++i) {
    // Gives -195, -65, 65 and 195, so buttons of 100 stand 30 apart. The outermost edges are at
    // -245 and 245, which leaves room for cancel and accept at -300 and 300 inside the 680 wide
    // frame.
    const float x = -195 + 130.0f * i;
    Button* b = MakeButton(frame, "button" + std::to_string(i), {x, 22, 0}, {100, 100, 0}, "variant_button",
                           Color::White());
    Picture(b->gameObject(), "outline", {}, {118, 118, 0}, "variant_outline", Color(1, 1, 1, 0.95f))
        ->gameObject()->SetActive(false);
    // The outline is 118 wide against the button's 100, a rim of 9 on every side. It is moved to
    // the front of the child list so that it lies behind the button's other children.
    b->gameObject()->FindChild("outline")->SetAsFirstSibling();
    GameObject* check = Picture(b->gameObject(), "checkmark", {34, 34, 0}, {40, 40, 0}, "checkmark", kGreen)
                            ->gameObject();
    check->SetActive(false);
    // One entry for each of the four variant buttons, in their order, so the table must grow with
    // the loop's bound. The third shows the fixed text "AD" instead of an amount, and the fourth
    // has no price.
    static const char* const kIcons[] = {"icon_star", "icon_gem", "icon_video", ""};
    GameObject* priceObj = Rect(b->gameObject(), "priceObj", {0, -78, 0}, {120, 40, 0});
    Picture(priceObj, "icon", {-34, 0, 0}, {34, 34, 0}, kIcons[i], i == 1 ? Color(0.7f, 0.4f, 0.9f, 1) : kGold);
    Text* price = Label(priceObj, "price", {14, 0, 0}, {80, 40, 0}, i == 2 ? "AD" : "", 28);
    // The fourth button's price is hidden but still built and added below. That keeps the four
    // lists equally long, so one index finds a variant's button, checkmark, price and price
    // object.
    if (i >= 3) priceObj->SetActive(false);
    pb->button.emplace_back(b);
    pb->checkmark.emplace_back(check);
    pb->price.emplace_back(price);
    pb->priceObj.emplace_back(priceObj);
  }
  pb->cancel = MakeButton(frame, "cancel", {-300, 22, 0}, {64, 64, 0}, "button_round", kRed, "X", 34);
  pb->accept = MakeButton(frame, "accept", {300, 22, 0}, {64, 64, 0}, "button", kGreen, "OK", 28);
  if (eventBoard) pb->expPerHour = Label(frame, "expPerHour", {0, 105, 0}, {400, 36, 0}, "", 28, kGold);
  frame->SetActive(false);
  pb->frame = frame;
  holder->SetActive(false);
  return holder;
}

// Builds a location from its spec: picture, edge markers, drag area, upgrades and its own copy of
// the paintbrush. The upgrades are made in one pass and linked in a second, because an upgrade may
// require one that comes later in the list. The caller sets the board and hides the result.
renovation::Location* BuildLocationPicture(GameObject* parent, const LocationSpec& def, GameObject* paintbrush,
                                           bool eventBoard) {
  Image* pic = Picture(parent, def.name, {}, {kPictureWidth, kPictureHeight, 0}, def.picture, def.tint);
  GameObject* o = pic->gameObject();
  // Starts fully transparent, so turning the object on is not enough to see the location; its
  // alpha has to be raised too.
  o->AddComponent<CanvasGroup>()->alpha = 0;
  auto* loc = o->AddComponent<renovation::Location>();
  loc->startPrice = def.startPrice;
  loc->priceIncrease = def.priceIncrease;
  loc->playOffset = def.playOffset;
  loc->playScale = def.playScale;
  loc->showInLocationView = eventBoard;
  // The two markers are children at the picture's edges, so their positions follow when the
  // picture is moved or scaled, and the edges can be read from them without working out the scale.
  loc->left = Rect(o, "left", {-kPictureWidth / 2, 0, 0}, {2, 2, 0});
  loc->right = Rect(o, "right", {kPictureWidth / 2, 0, 0}, {2, 2, 0});
  // The drag area lies under the upgrades, so markers take their own presses.
  Image* area = Picture(o, "scrollArea", {}, {kPictureWidth, kPictureHeight, 0}, "", Color(1, 1, 1, 0), true);
  area->gameObject()->AddComponent<renovation::ScrollArea>()->location = loc;
  loc->scrollArea = area->gameObject();
  GameObject* effect = Picture(o, "effect", {}, {100, 100, 0}, "", Color(1, 1, 1, 0))->gameObject();
  effect->SetActive(false);
  loc->effect = effect;
  // Names must be unique within a location, since a second upgrade of the same name would replace
  // the first in this map.
  std::map<std::string, renovation::LocationUpgrade*> byName;
  for (const UpgradeSpec& u : def.upgrades) {
    GameObject* holder = Rect(o, u.name, u.at, u.size);
    auto* up = holder->AddComponent<renovation::LocationUpgrade>();
    up->markerOffset = u.marker;
    // The picture for the state without an upgrade is optional, and up->deactivate stays unset
    // without one. It is made before the variants and so lies behind them, and unlike them it
    // starts visible.
    if (!u.deactivate.empty())
      up->deactivate = Picture(holder, "deactivate", {}, u.size, u.deactivate, Color::White())->gameObject();
    for (std::size_t i = 0; i < u.variants.size(); ++i) {
      GameObject* v = Picture(holder, "variant" + std::to_string(i), {}, u.size, u.variants[i], Color::White())
                          ->gameObject();
      v->SetActive(false);
      // The position in this list is the variant's number: entry 0 is "variant0". All variants
      // start hidden, so none shows until one is chosen.
      up->upgrades.emplace_back(v);
    }
    up->colors = u.colors;
    byName[u.name] = up;
  }
  for (const UpgradeSpec& u : def.upgrades)
    for (const auto& r : u.required) byName[u.name]->required.emplace_back(byName[r]);
  GameObject* brushes = GameObject::Instantiate(*paintbrush, o);
  brushes->name = "paintbrushTemplate";
  auto* pbt = brushes->GetComponent<renovation::Paintbrush>();
  // The dividers are set on the copy, not on the pattern, because they differ between locations
  // and the pattern is copied again for the next one.
  pbt->expDivider = def.expDivider;
  pbt->expHrDivider = def.expHrDivider;
  brushes->SetActive(false);
  loc->paintbrush = brushes;
  return loc;
}

// ============================================================ windows

Locations* BuildLocationsMap(GameObject* root, const std::vector<const LocationSpec*>& cafes) {
  // Builds the map with a slot for each cafe, in two columns. An empty list gives a map without
  // slots. Opening and closing are left to Locations.
  Window w = MakeWindow(root, "Locations", 1, {960, 1180, 0});
  // The map fades on its own and does not grow.
  w.anim->enabled = false;
  // The window's own animation is switched off above, so the frame's full size has to be written
  // here; nothing else in this builder scales it.
  w.frame->localScale = {2.6f, 2.6f, 1};
  auto* map = w.root->AddComponent<Locations>();
  map->frame = w.frame;
  map->back = w.background;
  KeyLabel(w.frame, "title", w.u(0, 500), w.u(860, 100), "locations_title", w.u(56), kGold);
  for (std::size_t i = 0; i < cafes.size(); ++i) {
    // Even entries go left and odd ones right, and the whole-number division moves down 280 every
    // two: entries 0 and 1 are at height 280, entries 2 and 3 at 0.
    const float x = (i % 2 == 0 ? -215.0f : 215.0f), y = 280 - 280.0f * static_cast<float>(i / 2);
    // A last cafe without a neighbour is centred. With three cafes entry 2 moves from -215 to 0;
    // with four, entry 3 is odd and keeps its 215.
    const float cx = i + 1 == cafes.size() && i % 2 == 0 ? 0 : x;
    GameObject* slot = Rect(w.frame, "slot" + std::to_string(i), w.u(cx, y), w.u(400, 250));
    auto* ls = slot->AddComponent<LocationSlot>();
    // The id is the position in the cafes list, which BuildLocations fills in the same loop as the
    // view's pictures and the board's locations. The same number therefore finds the same cafe in
    // all of them.
    ls->id = static_cast<int>(i);
    // Larger than the button by 12 on each side and made before it, so only a glowing rim shows.
    ls->outline = Picture(slot, "outline", {}, w.u(424, 274), "slot_glow", kGold)->gameObject();
    Button* b = MakeButton(slot, "button", {}, w.u(400, 250), "slot", Color(0.25f, 0.27f, 0.38f, 1));
    ls->button = b->gameObject();
    ls->active = Picture(b->gameObject(), "active", w.u(0, 20), w.u(380, 190), "cafe_front", cafes[i]->tint);
    // The grey front lies in the same place as the tinted one and both are left on here, so the
    // slot has to choose one before the map is seen.
    ls->inactive = Picture(b->gameObject(), "inactive", w.u(0, 20), w.u(380, 190), "cafe_front",
                           Color(0.35f, 0.35f, 0.38f, 1));
    KeyLabel(b->gameObject(), "title", w.u(0, -100), w.u(380, 50), cafes[i]->title, w.u(34));
    ls->padlock = Picture(b->gameObject(), "padlock", w.u(0, 20), w.u(110, 110), "lock", Color::White())->gameObject();
    map->locations.emplace_back(ls);
  }
  map->close = MakeButton(w.frame, "close", w.u(430, 540), w.u(90, 90), "button_round", kRed, "X", w.u(44));
  return map;
}

// Builds the window that presents a new cafe and its gifts. The title is left empty because it
// changes with the cafe, while the text below it comes from a fixed key.
NewCafe* BuildNewCafe(GameObject* root) {
  Window w = MakeWindow(root, "NewCafe", 1, {880, 900, 0});
  auto* nc = w.root->AddComponent<NewCafe>();
  nc->anim = w.anim;
  nc->frame = w.frame;
  Picture(w.frame, "banner", w.u(0, 340), w.u(820, 130), "", Color(0.3f, 0.55f, 0.8f, 1));
  nc->title = Label(w.frame, "title", w.u(0, 340), w.u(800, 100), "", w.u(56));
  KeyLabel(w.frame, "text", w.u(0, 170), w.u(800, 120), "newcafe_text", w.u(38));
  GameObject* row = Rect(w.frame, "container", w.u(0, -20), w.u(820, 200));
  auto* layout = row->AddComponent<LinearLayout>();
  // Matches the 170 of the gift slot below. With the spacing of 16, four gifts take 728 of the 820
  // wide row, while five would take 914 and run past it.
  layout->itemSize = w.u(170);
  layout->spacing = w.u(16);
  nc->container = row;
  // The gift pattern stays on the window root, hidden, so that the row's layout does not count it
  // as a gift.
  GameObject* so = Rect(w.root, "giftSlot", {}, w.u(170, 170));
  auto* slot = so->AddComponent<NewLevelSlot>();
  Picture(so, "back", {}, w.u(170, 170), "slot", kSlot);
  slot->icon = Picture(so, "icon", {}, w.u(140, 140), "", Color::White());
  so->SetActive(false);
  nc->slot = slot;
  nc->getReward = MakeButton(w.frame, "getReward", w.u(0, -300), w.u(420, 130), "button", kGreen, "collect",
                             w.u(48));
  CaptionOf(nc->getReward.get())->gameObject()->AddComponent<LocalizedString>()->key = "collect";
  // Its only way out is the reward.
  w.anim->backKeyCloses = false;
  return nc;
}

// Builds the full-screen chapter caption. The back is one screen-wide button, so a tap anywhere
// counts. Three things start hidden on their own: the object is inactive, the back is transparent
// and the tap line is off; each has to be turned on separately.
LocationCaption* BuildLocationCaption(GameObject* root) {
  GameObject* o = Rect(root, "LocationCaption", {}, {Screen::width, Screen::height, 0});
  // Sets the position on the screen itself, so the caption covers it whatever the parent's offset:
  // a 1080 by 1920 screen gives (540, 960). The screen's size is read once, when this is built.
  o->SetPosition({Screen::width / 2.0f, Screen::height / 2.0f, 0});
  auto* cap = o->AddComponent<LocationCaption>();
  Button* back = MakeButton(o, "back", {}, {Screen::width, Screen::height, 0}, "", Color(0.04f, 0.05f, 0.09f, 0.92f));
  back->transition = false;
  back->gameObject()->AddComponent<CanvasGroup>()->alpha = 0;
  cap->back = back;
  cap->chapterNumber = Label(back->gameObject(), "chapterNumber", {0, 160, 0}, {1000, 80, 0}, "", 52, kGold);
  cap->chapterTitle = Label(back->gameObject(), "chapterTitle", {0, 40, 0}, {1000, 120, 0}, "", 84);
  cap->tapToContinue = Label(back->gameObject(), "tapToContinue", {0, -560, 0}, {1000, 60, 0}, "", 40);
  cap->tapToContinue->gameObject()->AddComponent<LocalizedString>()->key = "taptocontinue";
  cap->tapToContinue->text = "taptocontinue";
  cap->tapToContinue->gameObject()->SetActive(false);
  o->SetActive(false);
  return cap;
}

}  // namespace

// Builds the location pictures of this board and the button that opens the renovation view. The
// main board then also gets the map, the new cafe window and the caption, while an event board
// stops before them.
std::string BuildLocations(BoardScreen& s, const std::string& contentDir) {
  if (!s.field || !s.core.root) return "";
#ifdef MC_CONTENT_DIR
  const std::string dir = contentDir.empty() ? MC_CONTENT_DIR : contentDir;
#else
  const std::string dir = contentDir.empty() ? "content" : contentDir;
#endif
  // A bad location or upgrade is left out (and logged); the others play.
  std::vector<std::string> faults;
  // This list owns the specs and is gone when the function returns. The pointers collected in mine
  // lead into it, so they may be used here but not stored in anything that is built.
  const auto all = LocationCatalogue::LoadFrom(dir, faults);
  GameField& f = *s.field;
  GameObject* root = s.core.root;
  const std::string kind = f.boardConfig.empty() ? "main" : f.boardConfig;
  const bool eventBoard = kind != "main";

  // The pictures lie behind the board, in front of the screen's background.
  GameObject* view = Rect(root, "Renovation", {}, {Screen::width, Screen::height, 0});
  // One place after the background: a background at index 0 puts the pictures at 1. With no
  // background they go to 0, behind everything else under the root.
  view->SetSiblingIndex(f.backgrounds.empty() || !f.backgrounds.front() ? 0
                                                                        : f.backgrounds.front()->GetSiblingIndex() + 1);
  auto* rv = view->AddComponent<RenovationView>();
  rv->board = &f;
  GameObject* brush = BuildPaintbrushTemplate(view, eventBoard);
  std::vector<const LocationSpec*> mine;
  for (const auto& def : all) {
    if (def.board != kind) continue;
    renovation::Location* loc = BuildLocationPicture(view, def, brush, eventBoard);
    loc->board = &f;
    loc->gameObject()->SetActive(false);
    // The view's pictures, the board's locations and mine grow together, in the catalogue's order
    // and only for this board. Skipping one of them for a location would shift the numbers that
    // the map's slots use.
    rv->pictures.emplace_back(loc);
    f.locations.emplace_back(loc->gameObject());
    mine.push_back(&def);
  }
  Ref<RenovationView> r(rv);
  // The renovation view opens from a button of the location view.
  // As wide as its caption; the board screen's builder puts it in the row of
  // the location view's buttons.
  GameObject* renovate = Rect(root, "RenovateButton", {}, {170, 112, 0});
  Button* rb = MakeButton(renovate, "button", {}, {112, 112, 0}, "paintbrush", Color::White(), "", 28);
  KeyLabel(rb->gameObject(), "label", {0, -56, 0}, {170, 38, 0}, "renovate_button", 28);
  Wire(rb, [r] {
    ScreenSfx("btn");
    ScreenSfx("window");
    if (r) r->Enter();
  });
  BelowWindows(renovate, f);
  // The component stays on the holder and switches the child button, so hiding the button does not
  // stop it from being shown again. The map's opener below is built the same way.
  auto* onlyThere = renovate->AddComponent<LocationViewOnly>();
  onlyThere->button = rb->gameObject();
  onlyThere->board = &f;
  rb->gameObject()->SetActive(false);
  if (eventBoard) {
    // No story on an event board: the map button goes to the event's own
    // location, whose renovation is the board's tasks; the story's tasks
    // window has no button here.
    if (s.buttons) s.buttons->eventRenovation = rv;
    if (f.cafes) {
      // The object is destroyed, hidden and only then forgotten, because both calls go through the
      // reference. Afterwards f.cafes is empty, so code that tests it finds no such button on an
      // event board.
      GameObject::Destroy(f.cafes.get());
      f.cafes->SetActive(false);
      f.cafes.reset();
    }
    return "";
  }

  Locations* map = BuildLocationsMap(root, mine);
  BelowMessageBox(map->gameObject(), f);
  map->board = &f;
  GameObject* opener = Rect(root, "LocationsButton", {}, {170, 112, 0});
  BelowWindows(opener, f);
  Button* ob = MakeButton(opener, "button", {}, {112, 112, 0}, "map_button", Color::White(), "", 28);
  KeyLabel(ob->gameObject(), "label", {0, -56, 0}, {170, 38, 0}, "locations_button", 28);
  Ref<Locations> m(map);
  Wire(ob, [m] {
    ScreenSfx("btn");
    if (m) m->Show();
  });
  auto* only = opener->AddComponent<LocationViewOnly>();
  only->button = ob->gameObject();
  only->board = &f;
  ob->gameObject()->SetActive(false);

  NewCafe* cafe = BuildNewCafe(root);
  BelowMessageBox(cafe->gameObject(), f);
  f.newLocationWindow = cafe->gameObject();
  // The developer panel opens it.
  if (s.links) s.links->newCafe = cafe;
  // Made after the windows and, unlike them, not moved below the message box.
  LocationCaption* caption = BuildLocationCaption(root);
  f.locationCaption = caption->gameObject();
  return "";
}

}  // namespace mc
