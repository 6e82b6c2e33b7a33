// Builders of the event buttons, the fair window and the event board's extras.
#include "game/screens/event_builders.h"

#include "engine/core/log.h"
#include "game/board/game_field.h"
#include "game/screens/board_buttons.h"
#include "game/screens/board_screen_links.h"
#include "game/screens/board_screen_builder.h"
#include "game/ui/screen_util.h"
#include "game/screens/screen_layout.h"
#include "game/ui/screen_widgets.h"
#include "game/board/merge_hints.h"
#include "game/customers/developer_panel.h"
#include "game/customers/new_level.h"
#include "game/events/delivery_rush.h"
#include "game/events/event_button.h"
#include "game/events/event_catalogue.h"
#include "game/events/scroll_view.h"
#include "game/events/the_fair.h"
#include "game/events/time_activation.h"
#include "game/localisation/localized_string.h"
#include "game/services/backend.h"

namespace mc {
using namespace widgets;

namespace {
// Event buttons: on the board right above the grid, in the location view
// on the left; the rush buttons take the other side.
// The band between the top bar and the grid belongs to the customers row:
// on the board the event button sits in the bottom bar (between the
// inventory and the storage buttons) and the rush button in the row; the
// location view has room on its sides.
constexpr Vec3 kBoardButtonAt{232, 0, 0};  // in the bottom bar
// BuildEventButton makes the holder and the time plate 1.35 times as wide as this side, so a
// button of 80 takes 108 units of the bottom bar. Check that width, not 80, against the
// neighbouring buttons before changing the size or the place.
constexpr float kBoardButtonSize = 80;
constexpr Vec3 kLocationButtonAt{-460, 470, 0};
constexpr Vec3 kRushBoardAt{-460, 668, 0};  // when the board has no customers row
constexpr Vec3 kRushLocationAt{460, 470, 0};
constexpr float kButtonSize = 112;
constexpr float kRungWidth = 860, kRungHeight = 150;

// Makes the ladder row that the window keeps in fair.slot as the pattern for its rungs. It hangs
// on the window root, not in the scrolling list, and ends inactive, so it neither shows nor takes
// a place in the ladder. Price, icon and amount are left empty because they differ from rung to
// rung.
void BuildRungTemplate(const Window& w, TheFair& fair) {
  GameObject* row = Picture(w.root, "slot", {}, w.u(kRungWidth, kRungHeight), "slot",
                            Color(0.24f, 0.26f, 0.38f, 1))->gameObject();
  row->AddComponent<CanvasGroup>();
  // The parts are laid out from the row's centre, which has 430 units on either side. The ticket
  // covers -410 to -350 and the check covers 320 to 400, so both ends keep a small margin; a
  // change of kRungWidth has to be followed by these offsets.
  Picture(row, "ticket", w.u(-380, 0), w.u(60, 60), "ticket_1", Color::White());
  Label(row, "price", w.u(-250, 0), w.u(180, 80), "", w.u(44), kGold, TextAlign::Left);
  GameObject* holder = Rect(row, "iconBox", w.u(20, 0), w.u(130, 130));
  Picture(holder, "icon", {}, w.u(120, 120), "", Color::White());
  Label(row, "amount", w.u(190, 0), w.u(160, 80), "", w.u(44));
  Picture(row, "check", w.u(360, 0), w.u(80, 80), "checkmark", kGreen);
  row->SetActive(false);
  fair.slot = row;
}
}  // namespace

// Builds one event's window and fills the references TheFair works with; no press is wired here.
// The scene name is part of the object's name, so the windows of several events can stand under
// one parent and still be told apart. The time rows, the lower buttons, the revenue panel and the
// rung pattern all start hidden, so the window shows nothing that depends on the event's state
// until TheFair turns it on.
TheFair* BuildTheFair(GameObject* parent, const EventSpec& def) {
  Window w = MakeWindow(parent, "TheFair_" + def.eventScene, TheFair::kExtraScale, {960, 1560, 0},
                        Color(0.16f, 0.18f, 0.28f, 1));
  auto* fair = w.root->AddComponent<TheFair>();
  fair->anim = w.anim;
  fair->back = w.background;
  // The scene name also forms the title's text key: a scene called "Picnic" would need the text
  // "Picnic_title". A new event therefore needs a text under that key as well as its entry in the
  // content.
  const std::string es = def.eventScene;
  Picture(w.frame, "banner", w.u(0, 700), w.u(900, 120), "panel", def.colour);
  KeyLabel(w.frame, "title", w.u(0, 700), w.u(860, 100), es + "_title", w.u(60));
  GameObject* points = Rect(w.frame, "points", w.u(0, 585), w.u(600, 90));
  Picture(points, "icon", w.u(-120, 0), w.u(80, 80), "ticket_1", Color::White());
  fair->currency = Label(points, "currency", w.u(60, 0), w.u(260, 80), "0", w.u(56), kGold, TextAlign::Left);
  // Makes a hidden caption-and-clock row and writes the clock into the Ref passed in, which is why
  // that parameter is a reference. Both rows come from here so that they keep the same layout.
  auto timeRow = [&](const char* name, const char* key, Ref<Text>& label) {
    GameObject* row = Rect(w.frame, name, w.u(0, 495), w.u(860, 70));
    KeyLabel(row, "caption", w.u(-140, 0), w.u(400, 70), key, w.u(40));
    // The clock's name is the row's name without its last three letters, so "startinObj" gives
    // "startin". A row made this way has to end in "Obj", or the path to its clock comes out
    // wrong.
    label = Label(row, std::string(name).substr(0, std::string(name).size() - 3), w.u(190, 0), w.u(260, 70), "",
                  w.u(44), kGold, TextAlign::Left);
    row->SetActive(false);
    return row;
  };
  fair->startinObj = timeRow("startinObj", "eventstartsin", fair->startin);
  fair->endinObj = timeRow("endinObj", "eventendsin", fair->endin);
  // Shares the place at height 495 with the two time rows, so no more than one of the three may be
  // active at a time or their texts overlap.
  GameObject* needLvl = Rect(w.frame, "needLvlObj", w.u(0, 495), w.u(860, 70));
  KeyLabel(needLvl, "text", {}, w.u(860, 70), "eventneedlvl", w.u(40), kGold);
  needLvl->SetActive(false);
  fair->needLvlObj = needLvl;

  // The ladder scrolls inside a band of the frame.
  GameObject* band = Picture(w.frame, "scroll", w.u(0, -40), w.u(900, 940), "", Color(0, 0, 0, 0.18f), true)
                         ->gameObject();
  GameObject* content = Rect(band, "content", {}, w.u(900, 940));
  // The band is 940 high, so its upper edge is 470 above the centre. The list is centred at 460,
  // 10 units below that edge, which puts the start of the ladder at the top of the band and not in
  // its middle.
  GameObject* list = Rect(content, "rewards", w.u(0, 460), w.u(kRungWidth, 10));
  auto* scroll = band->AddComponent<ScrollView>();
  scroll->viewport = band;
  scroll->content = content;
  scroll->list = list;
  fair->content = content;
  fair->rewards = list;
  // A child of the list, so it moves with the rungs when the ladder scrolls. The more button below
  // is made on the window root instead and does not start inside the list.
  fair->claim = MakeButton(list, "claim", {}, w.u(600, 130), "button", kGreen, "claim", w.u(48));
  // The caption given to MakeButton is the text key itself, and the LocalizedString carries the
  // same key for the translation. Buttons captioned "X" or "OK" get no such component and keep
  // their literal text.
  CaptionOf(fair->claim.get())->gameObject()->AddComponent<LocalizedString>()->key = "claim";
  fair->claim->gameObject()->SetActive(false);
  fair->more = MakeButton(w.root, "more", {}, w.u(420, 110), "button", kBlue, "more", w.u(44));
  CaptionOf(fair->more.get())->gameObject()->AddComponent<LocalizedString>()->key = "more";
  fair->more->gameObject()->SetActive(false);
  BuildRungTemplate(w, *fair);

  // Takes exactly the same place and size as closeButton below, so only one of the two may be
  // active. Both are hidden at the end of the button block, and whoever shows one must keep the
  // other off.
  fair->letsgo = MakeButton(w.frame, "letsgo", w.u(0, -645), w.u(460, 140), "button", kGreen, "letsgo",
                            w.u(52));
  CaptionOf(fair->letsgo.get())->gameObject()->AddComponent<LocalizedString>()->key = "letsgo";
  fair->closeButton = MakeButton(w.frame, "closeButton", w.u(0, -645), w.u(460, 140), "button", kBlue,
                                 "close", w.u(52));
  CaptionOf(fair->closeButton.get())->gameObject()->AddComponent<LocalizedString>()->key = "close";
  // Not to be confused with closeButton: this is the round X in the upper corner, while
  // closeButton is the wide one at the bottom that stands in for letsgo.
  fair->close = MakeButton(w.frame, "close", w.u(430, 730), w.u(90, 90), "button_round", kRed, "X", w.u(44));
  for (Button* b : {fair->letsgo.get(), fair->closeButton.get(), fair->close.get()})
    b->gameObject()->SetActive(false);

  // Built after the ladder and the buttons, so it lies in front of them. It is centred over the
  // band and covers the middle of the ladder while it is shown.
  GameObject* revenue = Picture(w.frame, "revenue", w.u(0, 60), w.u(760, 460), "", Color(0.1f, 0.12f, 0.2f, 0.97f),
                                true)->gameObject();
  KeyLabel(revenue, "caption", w.u(0, 140), w.u(700, 80), "fairrevenue", w.u(44));
  Picture(revenue, "icon", w.u(-110, 10), w.u(100, 100), "ticket_1", Color::White());
  fair->earnings = Label(revenue, "earnings", w.u(60, 10), w.u(260, 100), "", w.u(64), kGold, TextAlign::Left);
  fair->closeRevenue = MakeButton(revenue, "closeRevenue", w.u(0, -150), w.u(360, 110), "button", kGreen,
                                  "OK", w.u(44));
  revenue->SetActive(false);
  fair->revenue = revenue;
  return fair;
}

// Builds the intro window, whose one button is awesome. It only creates the parts and fills the
// component's references; BuildRush later ties the window to the info window and to the board's
// links.
DeliveryRush* BuildDeliveryRush(GameObject* parent) {
  Window w = MakeWindow(parent, "DeliveryRush", 1, {880, 900, 0});
  auto* intro = w.root->AddComponent<DeliveryRush>();
  intro->anim = w.anim;
  intro->back = w.background;
  Picture(w.frame, "banner", w.u(0, 340), w.u(820, 130), "panel", Color(0.85f, 0.45f, 0.2f, 1));
  KeyLabel(w.frame, "title", w.u(0, 340), w.u(800, 100), "deliveryrush", w.u(56));
  Picture(w.frame, "truck", w.u(0, 110), w.u(260, 260), "rush_truck", kGold);
  KeyLabel(w.frame, "text", w.u(0, -120), w.u(800, 180), "deliveryrush_intro", w.u(38));
  intro->awesome = MakeButton(w.frame, "awesome", w.u(0, -320), w.u(420, 130), "button", kGreen,
                              "awesome", w.u(48));
  CaptionOf(intro->awesome.get())->gameObject()->AddComponent<LocalizedString>()->key = "awesome";
  return intro;
}

// Builds the window that shows the rush's progress: clock, stage bar, six wanted items, reward and
// the claim panel. Texts that depend on the running rush are left empty, and the references to the
// intro and the board are set afterwards by BuildRush.
DeliveryRushInfo* BuildDeliveryRushInfo(GameObject* parent) {
  Window w = MakeWindow(parent, "DeliveryRushInfo", DeliveryRushInfo::kScale, {960, 1280, 0});
  auto* info = w.root->AddComponent<DeliveryRushInfo>();
  info->anim = w.anim;
  info->back = w.background;
  Picture(w.frame, "banner", w.u(0, 560), w.u(900, 120), "panel", Color(0.85f, 0.45f, 0.2f, 1));
  KeyLabel(w.frame, "title", w.u(0, 560), w.u(860, 100), "deliveryrush", w.u(56));
  info->time = Label(w.frame, "time", w.u(0, 450), w.u(400, 70), "", w.u(44), Color(0, 0, 0, 1));
  // The plate is made after the clock but must lie behind it, so it takes over the clock's sibling
  // index. If the clock stood at 2, the plate gets 2 and the clock moves up to 3; without this the
  // pale plate would cover the black digits.
  Picture(w.frame, "timePlate", w.u(0, 450), w.u(300, 70), "", Color(1, 1, 1, 0.85f))->gameObject()
      ->SetSiblingIndex(info->time->gameObject()->GetSiblingIndex());
  Image* bar = Picture(w.frame, "stageBar", w.u(0, 350), w.u(700, 50), "bar", Color(0.1f, 0.1f, 0.15f, 1));
  // As large as the bar that holds it, so at this size it shows a full stage. The progress text is
  // added after it and therefore stays readable on top of the fill.
  info->fill = Picture(bar->gameObject(), "fill", {}, w.u(700, 50), "bar", kGreen);
  info->stageProgress = Label(bar->gameObject(), "stageProgress", {}, w.u(300, 50), "", w.u(36));
  GameObject* grid = Rect(w.frame, "items", w.u(0, 60), w.u(840, 480));
  for (int i = 0; i < 6; ++i) {
    // Three columns and two rows: i = 0 gives (-280, 120), i = 4 gives (0, -120) and i = 5 gives
    // (280, -120). Slots of 240 by 220 then stand 40 apart sideways and 20 apart vertically and
    // fit the 840 by 480 grid.
    const float x = (i % 3 - 1) * 280.0f, y = i < 3 ? 120.0f : -120.0f;
    Button* slot = MakeButton(grid, "item" + std::to_string(i), w.u(x, y), w.u(240, 220), "slot", kSlot);
    Image* icon = Picture(slot->gameObject(), "icon", {}, w.u(180, 180), "", Color::White());
    GameObject* mark = Picture(slot->gameObject(), "checkmark", w.u(80, -75), w.u(64, 64), "checkmark", kGreen)
                           ->gameObject();
    mark->SetActive(false);
    icon->gameObject()->SetActive(false);
    // The three lists run in step: entry i of buttons, items and checkmarks belongs to the same
    // slot. Add to all of them or to none, or a checkmark lands on another item.
    info->buttons.emplace_back(slot);
    info->items.emplace_back(icon);
    info->checkmarks.emplace_back(mark);
  }
  GameObject* reward = Rect(w.frame, "reward", w.u(0, -260), w.u(600, 110));
  info->rewardIcon = Picture(reward, "rewardIcon", w.u(-80, 0), w.u(100, 100), "icon_star", kGold)->gameObject();
  info->rewardCount = Label(reward, "rewardCount", w.u(70, 0), w.u(200, 100), "", w.u(56), kGold, TextAlign::Left);
  Image* badge = Picture(reward, "stageBadge", w.u(-250, 0), w.u(90, 90), "rush_stage", Color::White());
  info->stage = Label(badge->gameObject(), "stage", {}, w.u(90, 90), "", w.u(44));
  info->send = MakeButton(w.frame, "send", w.u(0, -470), w.u(420, 130), "button", kGreen, "send", w.u(48));
  CaptionOf(info->send.get())->gameObject()->AddComponent<LocalizedString>()->key = "send";
  info->send->gameObject()->SetActive(false);
  // Covers the frame from 390 down to -510, hiding the stage bar, the items and the reward while
  // there is something to claim. The close button sits above that range and is made later, so it
  // stays within reach.
  GameObject* claimWindow = Picture(w.frame, "claimWindow", w.u(0, -60), w.u(880, 900), "",
                                    Color(0.12f, 0.14f, 0.22f, 0.98f), true)->gameObject();
  KeyLabel(claimWindow, "text", w.u(0, 280), w.u(800, 180), "deliveryrush_done", w.u(40));
  Picture(claimWindow, "chest", w.u(0, 0), w.u(300, 300), "treasurechest", Color::White());
  info->claim = MakeButton(claimWindow, "claim", w.u(0, -300), w.u(420, 130), "button", kGreen, "claim",
                           w.u(48));
  CaptionOf(info->claim.get())->gameObject()->AddComponent<LocalizedString>()->key = "claim";
  claimWindow->SetActive(false);
  info->claimWindow = claimWindow;
  info->close = MakeButton(w.frame, "close", w.u(430, 610), w.u(90, 90), "button_round", kRed, "X", w.u(44));
  return info;
}

// Builds one button for an event, with a face for the running event and a face for the announced
// one. The main board calls it twice per event with the same window, so the two buttons must not
// each assume that the window is theirs alone.
EventButton* BuildEventButton(GameObject* parent, const std::string& name, const EventSpec& def, Vec3 at,
                              float side, GameField& field, TheFair* window) {
  // As wide as the time plate, which runs past the button's sides.
  GameObject* holder = Rect(parent, name, at, {side * 1.35f, side, 0});
  // The component sits on the holder and not on the button it controls. The button can then be
  // hidden while the component's own object stays active.
  auto* eb = holder->AddComponent<EventButton>();
  // The schedule is handed over value by value because the EventSpec lives in a list local to
  // BuildEvents, which is gone when that function returns. Nothing made here may keep a pointer or
  // reference to def.
  eb->eventName = def.eventName;
  eb->eventScene = def.eventScene;
  eb->boardPrefix = def.boardPrefix;
  eb->weekNo = def.weekNo;
  eb->runOnWeeks = def.runOnWeeks;
  eb->excludeWeeks = def.excludeWeeks;
  eb->keysToClear = def.keysToClear;
  eb->theFair = window;
  eb->board = &field;
  const Vec3 size{side, side, 0};
  Button* b = MakeButton(holder, "button", {}, size, def.icon, def.colour);
  GameObject* active = Rect(b->gameObject(), "active", {}, size);
  GameObject* inactive = Rect(b->gameObject(), "inactive", {}, size);
  Picture(inactive, "shade", {}, size, "event_shade", Color(0, 0, 0, 0.35f));
  // The time plate lies inside the button's lower edge.
  const float plateH = side * 0.34f;
  // Adds a plate with a clock to one face. For a side of 112 the plate is about 38 high and 151
  // wide, centred about 37 below the middle, so its lower edge meets the button's at -56 and it
  // runs nearly 20 past each side.
  auto plate = [&](GameObject* under, const char* label, Ref<Text>& into) {
    Image* p = Picture(under, "plate", {0, -side / 2 + plateH / 2, 0}, {side * 1.35f, plateH, 0}, "",
                       Color(0.1f, 0.1f, 0.15f, 0.85f));
    into = Label(p->gameObject(), label, {}, {side * 1.35f, plateH, 0}, "", plateH * 0.75f);
  };
  plate(active, "timer", eb->timer);
  plate(inactive, "timerto", eb->timerto);
  // The label children were made under "plate"; their paths name them.
  active->SetActive(false);
  // Both faces start off, so the two clocks, which share one place, are not drawn over each other
  // before the component has chosen a face.
  inactive->SetActive(false);
  eb->active = active;
  eb->inactive = inactive;
  eb->button = b->gameObject();
  Ref<EventButton> self(eb);
  // The handler keeps a Ref and tests it first, so a press that comes after the component is gone
  // does nothing, not even the sound.
  Wire(b, [self] {
    if (!self) return;
    ScreenSfx("btn");
    self->ShowFair();
  });
  b->gameObject()->SetActive(false);
  // The order against the windows matters only among the board's direct children. A button in the
  // bottom bar is left alone, since it is ordered with the bar that holds it.
  if (parent == field.gameObject()) BelowWindows(holder, field);
  return eb;
}

namespace {
// A rush button: its picture, a checkmark for a ready delivery and the clock.
GameObject* RushButton(GameObject* parent, const std::string& name, Vec3 at, GameField& f) {
  // Only the object is returned, so the code that runs the rush has to reach the checkmark and the
  // clock by the child names "checkmark" and "label". Renaming either child breaks that.
  Button* b = MakeButton(parent, name, at, {kButtonSize, kButtonSize, 0}, "rush_button", Color::White(), "", 28);
  Picture(b->gameObject(), "truck", {0, 8, 0}, {86, 80, 0}, "rush_truck", Color::White());
  Picture(b->gameObject(), "checkmark", {38, 36, 0}, {40, 40, 0}, "checkmark", kGreen)->gameObject()->SetActive(false);
  Picture(b->gameObject(), "plate", {0, -52, 0}, {150, 38, 0}, "", Color(1, 1, 1, 0.9f));
  Label(b->gameObject(), "label", {0, -52, 0}, {150, 38, 0}, "", 28, Color(0, 0, 0, 1));
  b->gameObject()->SetActive(false);
  BelowWindows(b->gameObject(), f);
  return b->gameObject();
}

// Builds both rush windows and both rush buttons and hands them to the board. BuildEvents calls it
// for the main board alone. The links and the button set are optional, so a screen without them
// still gets its windows and buttons.
void BuildRush(BoardScreen& s, GameField& f, GameObject* root) {
  DeliveryRush* intro = BuildDeliveryRush(root);
  DeliveryRushInfo* info = BuildDeliveryRushInfo(root);
  BelowMessageBox(intro->gameObject(), f);
  BelowMessageBox(info->gameObject(), f);
  info->intro = intro;
  info->board = &f;
  // The rush button's place is the customers row's first child when the
  // board has a row with one; otherwise a place of its own above the board.
  GameObject* container = f.customersArea ? f.customersArea->FindChild("deliveryRushPlayContainer") : nullptr;
  // No row, or a row without that child, both end here. The customers row therefore has to be
  // built before the events; in the other order the button would get its own place even on a board
  // with a row.
  if (!container) {
    container = Rect(root, "DeliveryRushPlayContainer", kRushBoardAt, {150, 150, 0});
    BelowWindows(container, f);
  }
  f.deliveryRushPlay = RushButton(container, "deliveryRushPlay", {}, f);
  // Container and button are both inactive now, so showing the rush on the board takes two steps:
  // the container has to be turned on as well as the button. The location view's button has no
  // container and needs one.
  container->SetActive(false);
  f.deliveryRushMainScreen = RushButton(root, "deliveryRushMainScreen", kRushLocationAt, f);
  // The board's frame runs the rush, its hints mark what the rush wants,
  // and the rush buttons open its windows.
  if (s.links) {
    s.links->rushInfo = info;
    s.links->rushIntro = intro;
  }
  if (s.buttons) {
    s.buttons->rushInfo = info;
    s.buttons->rushIntro = intro;
  }
}
}  // namespace

std::string BuildEvents(BoardScreen& s, const std::string& contentDir) {
  // The field and the root are needed by everything below, so a screen without either is left
  // untouched.
  if (!s.field || !s.core.root) return "";
#ifdef MC_CONTENT_DIR
  // A directory given by the caller wins; an empty one falls back to the path set at build time.
  // Without that setting the fallback is "content", relative to the working directory.
  const std::string dir = contentDir.empty() ? MC_CONTENT_DIR : contentDir;
#else
  const std::string dir = contentDir.empty() ? "content" : contentDir;
#endif
  // A bad event is left out (and logged); the others run.
  std::vector<std::string> faults;
  const std::vector<EventSpec> events = EventCatalogue::LoadFrom(dir, faults);
  GameField& f = *s.field;
  GameObject* root = s.core.root;
  // An empty boardConfig means the main board, which gets the rush, the garland and the buttons of
  // all loaded events. Any other value is looked up as an event and gets that event's window
  // alone.
  if (f.boardConfig.empty()) {
    BuildRush(s, f, root);
    // The season's garland over the board, from the configured dates.
    // It hangs over the board and goes with it in the location view.
    GameObject* over = f.fieldCG ? f.fieldCG->gameObject() : root;
    // Takes the parent's own height out again, so the garland hangs at 645 above the root's centre
    // whichever parent it has. With the parent at 100 the local height is 545, and 100 + 545 is
    // 645 again.
    const float overY = over == root ? 0 : over->localPosition.y;
    GameObject* garland = Picture(over, "ChristmasGarland", {0, 645 - overY, 0}, {1100, 110, 0}, "fair_lights_2",
                                  Color::White())->gameObject();
    if (over == root) BelowWindows(garland, f);
    // Placed on the root and not on the garland, because the garland is what it switches; hiding
    // it must not put the component's own object to sleep.
    auto* season = root->AddComponent<TimeActivation>();
    season->startTime = "18-12-2026";
    season->endTime = "07-01-2027";
    season->remote = "ChristmasDecor";
    season->objects.emplace_back(garland);
    // The developer's "push": the event reminders come ten seconds after
    // the game goes to the background.
    if (s.links) s.links->eventButtons = true;
    // Each event gets one window and two buttons that open it, one for the location view and one
    // for the board. The "_board" ending keeps their names apart, and showWhenPlaying marks the
    // second.
    for (const EventSpec& def : events) {
      TheFair* fair = BuildTheFair(root, def);
      BelowMessageBox(fair->gameObject(), f);
      BuildEventButton(root, "EventButton_" + def.eventScene, def, kLocationButtonAt, kButtonSize, f, fair);
      GameObject* bar = f.bottomUI ? f.bottomUI.get() : root;
      EventButton* onBoard = BuildEventButton(bar, "EventButton_" + def.eventScene + "_board", def, kBoardButtonAt,
                                              kBoardButtonSize, f, fair);
      onBoard->showWhenPlaying = true;
    }
    return "";
  }
  // An event board: its own window and button, and the way back.
  const EventSpec* def = EventCatalogue::Find(events, f.boardConfig);
  // An event board whose event failed to load, or is not listed, stays a plain board: the warning
  // is logged and nothing below is built.
  if (!def) {
    Log::Warn("Event board \"" + f.boardConfig + "\" has no event in events.json");
    return "";
  }
  TheFair* fair = BuildTheFair(root, *def);
  BelowMessageBox(fair->gameObject(), f);
  GameObject* bar = f.bottomUI ? f.bottomUI.get() : root;
  EventButton* eb = BuildEventButton(bar, "EventButton_" + def->eventScene, *def, kBoardButtonAt, kBoardButtonSize,
                                     f, fair);
  eb->inEventButton = true;
  eb->showWhenPlaying = true;
  fair->onlyClose = true;
  // Window and button need each other: the button received the window when it was built, and the
  // window can only learn of the button now.
  fair->eventButton = eb;
  if (s.buttons) s.buttons->eventWindow = fair;
  // The way back to the main game sits where the options button sits on
  // the other side of the top bar.
  if (f.topUI) {
    Button* back = MakeButton(f.topUI.get(), "maingame", {-470, -115, 0}, {150, 90, 0}, "button",
                              kBarButton, "maingame", 36);
    CaptionOf(back)->gameObject()->AddComponent<LocalizedString>()->key = "maingame";
    // No press is wired here; the board receives the object through this field. Without a top bar
    // the button is not built and the field is left as it was.
    f.maingame = back->gameObject();
  }
  return "";
}

}  // namespace mc
