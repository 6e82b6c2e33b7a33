// The board screen builder.
#include "game/screens/board_screen_builder.h"

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "engine/device/platform.h"
#include "game/board/bubble_ads.h"
#include "game/board/game_field.h"
#include "game/screens/board_buttons.h"
#include "game/screens/board_screen_links.h"
#include "game/board/board_sounds.h"
#include "game/screens/customers_builders.h"
#include "game/board/info_panel.h"
#include "game/board/inventory_button.h"
#include "game/board/item_info.h"
#include "game/board/merge_hints.h"
#include "game/ui/message_box.h"
#include "game/ui/layout.h"
#include "game/ui/popup_window.h"
#include "game/ui/screen_widgets.h"
#include "game/board/storage.h"
#include "game/screens/window_builders.h"
#include "game/customers/buy_energy.h"
#include "game/customers/coins.h"
#include "game/customers/energy_recharge.h"
#include "game/customers/level_bar.h"
#include "game/customers/new_level.h"
#include "game/customers/player_level.h"
#include "game/board/top_bar.h"
#include "game/screens/event_builders.h"
#include "game/screens/location_builders.h"
#include "game/services/backend.h"

namespace mc {
using namespace widgets;

namespace {
// Makes an existing object of the core a button with a pressable rectangle.
GameObject* Pressable(GameObject* o, Vec3 size) {
  if (!o) return nullptr;
  auto* rt = o->GetComponent<RectTransform>();
  if (!rt) rt = o->AddComponent<RectTransform>();
  rt->size = size;
  if (!o->GetComponent<Image>()) {
    auto* img = o->AddComponent<Image>();
    img->color = Color(1, 1, 1, 0.06f);
  }
  o->GetComponent<Image>()->raycastTarget = true;
  if (!o->GetComponent<Button>()) o->AddComponent<Button>();
  return o;
}

GameObject* Dot(GameObject* parent) {
  GameObject* d = Picture(parent, "dot", {70, 35, 0}, {30, 30, 0}, "dot", kDot)->gameObject();
  d->SetActive(false);
  return d;
}

void BuildBackground(GameObject* root, GameField& f) {
  // Wide enough that the random sideways offset never shows an edge.
  Image* bg = Picture(root, "Background_default", {}, {3200, Screen::height, 0}, "background_default",
                      Color::White());
  bg->gameObject()->SetAsFirstSibling();
  f.backgrounds.emplace_back(bg->gameObject());
}

// The counters and the options button share one row across the top of the
// screen, on a plate of their own so that nothing shows through the bar.
constexpr float kCounterWidth = 212;
constexpr float kTopBarHeight = 110;
constexpr float kSettingsSide = 90;

void BuildTopBar(GameObject* bar, GameField& f) {
  if (auto* rt = bar->GetComponent<RectTransform>()) rt->size.y = kTopBarHeight;
  layout::AnchorToScreen(bar, layout::Align::Center, layout::Align::End);
  if (!bar->GetComponent<Image>()) {
    Image* plate = bar->AddComponent<Image>();
    plate->sprite = "panel";
    plate->color = Color(0.1f, 0.11f, 0.17f, 1);
    plate->raycastTarget = false;
  }
  GameObject* lvl = Pressable(bar->FindChild("Lvl"), {kCounterWidth, 96, 0});
  GameObject* energy = Pressable(bar->FindChild("Energy"), {kCounterWidth, 96, 0});
  GameObject* coins = Pressable(bar->FindChild("Coins"), {kCounterWidth, 96, 0});
  GameObject* gems = bar->FindChild("Gems");
  if (gems && !gems->GetComponent<RectTransform>()) gems->AddComponent<RectTransform>()->size = {kCounterWidth, 96, 0};
  f.addLvl = lvl;
  f.addEnergy = energy;
  f.addCoins = coins;
  if (lvl) {
    Image* back = Picture(lvl, "Bar", {0, -40, 0}, {180, 12, 0}, "bar", Color(0.06f, 0.06f, 0.1f, 1));
    Image* fill = Picture(back->gameObject(), "Fill", {}, {180, 12, 0}, "bar", kGreen);
    fill->fillAmount = 0;
    f.lvlFill = fill;
  }
  if (energy) {
    // Under the counter's number (or the unlimited mark), inside the counter.
    GameObject* timer = Rect(energy, "Timer", {30, -32, 0}, {140, 30, 0});
    f.energyTimerLabel = Label(timer, "Label", {}, {140, 30, 0}, "", 26, kGold);
    f.energyTimer = timer;
    timer->SetActive(false);
    GameObject* unlim = Picture(energy, "Unlimited", {30, 10, 0}, {100, 60, 0}, "icon_infinity",
                                Color::White())->gameObject();
    f.unlimEnergy = unlim;
    unlim->SetActive(false);
  }
  Button* settings = MakeButton(bar, "settings", {}, {kSettingsSide, kSettingsSide, 0}, "button_round", kBarButton);
  Picture(settings->gameObject(), "icon", {0, 2, 0}, {60, 60, 0}, "icon_settings", Color::White());
  f.settings = settings->gameObject();
  layout::Row({lvl, energy, coins, gems, settings->gameObject()}, 8, layout::Align::Spread);
}

// The bar keeps to the bottom 90 pixels so that the item panel fits between
// it and the board, which grows by 8% on portrait screens.
constexpr float kBottomBarY = -915;  // from the screen centre
constexpr float kBottomBarHeight = 90;
constexpr float kButtonHeight = 84;
constexpr float kPanelY = -825;
constexpr float kPanelHeight = 90;

void BuildBottomBar(GameObject* bar, GameField& f) {
  bar->localPosition.y = kBottomBarY;
  if (auto* rt = bar->GetComponent<RectTransform>()) rt->size.y = kBottomBarHeight;
  auto button = [&](const char* name, float x, float w, Color c, const char* caption) {
    return MakeButton(bar, name, {x, 0, 0}, {w, kButtonHeight, 0}, "button", c, caption, 40)
        ->gameObject();
  };
  f.map = button("map", -420, 180, kBarButton, "Map");
  f.shop = button("shop", -160, 180, kBarButton, "Shop");
  f.mapNotification = Dot(f.map.get());
  f.shopNotification = Dot(f.shop.get());
  if (f.storage) {
    // A bar button like the others, its crate mark beside the caption.
    f.storage->name = "storage";
    if (auto* rt = f.storage->GetComponent<RectTransform>()) rt->size = {200, kButtonHeight, 0};
    if (auto* img = f.storage->GetComponent<Image>()) {
      img->sprite = "button";
      img->color = kBarButton;
    }
    Picture(f.storage.get(), "icon", {-62, 2, 0}, {60, 60, 0}, "storage", Color::White());
    Label(f.storage.get(), "label", {28, 0, 0}, {132, kButtonHeight, 0}, "Storage", 34);
  }
  // Location mode shares the bar's places with board mode.
  f.play = button("play", 0, 240, kGreen, "Play");
  f.renovation = button("renovation", -300, 240, kBarButton, "Renovate");
  f.cafes = button("cafes", 300, 240, kBarButton, "Cafes");
  f.renovationBack = button("renovationBack", 0, 240, kBlue, "Done");

  GameObject* inv = MakeButton(bar, "inventory", {110, 0, 0}, {120, kButtonHeight, 0}, "button",
                               kBarButton)->gameObject();
  f.inventoryIcon = Picture(inv, "icon", {}, {80, 80, 0}, "", Color::White());
  GameObject* badge = Picture(inv, "count", {45, 35, 0}, {48, 48, 0}, "dot", kDot)->gameObject();
  f.inventoryCount = Label(badge, "label", {}, {48, 48, 0}, "", 36);
  f.inventoryCountLabel = badge;
  f.inventory = inv;
  inv->SetActive(false);
}

// The panel's action buttons: what the button does on top, what it costs or
// gives below; the last slot keeps clear of the screen's right edge.
constexpr float kActionWidth = 120;
constexpr float kActionHeight = 82;
constexpr float kActionX = 462;        // remove, unlock, skip, watch, undo
constexpr float kSecondActionX = 334;  // duplicate
constexpr Vec3 kCaptionAt{0, 22, 0};
constexpr Vec3 kValueAt{0, -15, 0};

Button* PanelButton(GameObject* panel, const char* name, float x, Color c, const char* caption = "") {
  Button* b = MakeButton(panel, name, {x, 0, 0}, {kActionWidth, kActionHeight, 0}, "button", c);
  if (*caption) Label(b->gameObject(), "caption", kCaptionAt, {kActionWidth - 8, 28, 0}, caption, 22);
  return b;
}

void BuildInfoPanel(GameObject* root, GameField& f) {
  GameObject* panel = Picture(root, "InfoPanel", {0, kPanelY, 0}, {1080, kPanelHeight, 0}, "panel",
                              Color(0.1f, 0.11f, 0.17f, 0.9f), true)->gameObject();
  f.infoWindow = panel;
  panel->AddComponent<CanvasGroup>();  // fades with the board in location mode
  GameObject* icon = MakeButton(panel, "icon", {-478, 0, 0}, {86, 86, 0}, "", Color(1, 1, 1, 0.08f))
                         ->gameObject();
  f.infoImage = Picture(icon, "image", {}, {80, 80, 0}, "", Color::White());
  f.infoIcon = icon;
  // Header and description share the space between the picture and the
  // information button; a long description is made smaller to keep to it.
  f.infoHeader = Label(panel, "header", {-122, 21, 0}, {610, 42, 0}, "", 36, kGold, TextAlign::Left);
  f.info = Label(panel, "text", {-122, -21, 0}, {610, 42, 0}, "", 28, Color::White(), TextAlign::Left);
  // Clear of the undo button, which shows beside it after a removal.
  f.infoHeaderCenter = Label(panel, "headerCenter", {-40, 0, 0}, {840, 60, 0}, "", 40);
  f.infoButton = MakeButton(panel, "infoButton", {218, 0, 0}, {48, 48, 0}, "button_round", kBlue, "i", 32)
                     ->gameObject();
  const float valueW = kActionWidth - 8;
  Button* dup = PanelButton(panel, "duplicate", kSecondActionX, kBlue, "Copy");
  f.duplicatePrice = PriceTag(dup->gameObject(), "price", kValueAt, {valueW, 36, 0}, "icon_gem", 30);
  Button* sell = PanelButton(panel, "sell", kActionX, Color(0.8f, 0.45f, 0.3f, 1), "Remove");
  f.sellPrice = Label(sell->gameObject(), "price", kValueAt, {valueW, 36, 0}, "", 30);
  Button* unlock = PanelButton(panel, "unlock", kActionX, kGold, "Unlock");
  f.unlockPrice = PriceTag(unlock->gameObject(), "price", kValueAt, {valueW, 36, 0}, "icon_gem", 30);
  Button* skip = PanelButton(panel, "skip", kActionX, kGreen);
  f.skipTime = Label(skip->gameObject(), "time", kCaptionAt, {valueW, 28, 0}, "", 24);
  f.skipPrice = PriceTag(skip->gameObject(), "price", kValueAt, {valueW, 36, 0}, "icon_gem", 30);
  Button* watch = PanelButton(panel, "watch", kActionX, kBlue, "Keep");
  f.watchTimer = PriceTag(watch->gameObject(), "timer", kValueAt, {valueW, 36, 0}, "icon_video", 28);
  Button* undo = PanelButton(panel, "undo", kActionX, kBarButton);
  Label(undo->gameObject(), "label", {}, {kActionWidth - 8, 60, 0}, "Undo", 32);
  f.duplicate = dup->gameObject();
  f.sell = sell->gameObject();
  f.unlock = unlock->gameObject();
  f.skip = skip->gameObject();
  f.watch = watch->gameObject();
  f.undo = undo->gameObject();
  for (GameObject* o : {f.duplicate.get(), f.sell.get(), f.unlock.get(), f.skip.get(), f.watch.get(),
                        f.undo.get(), f.infoButton.get(), icon})
    o->SetActive(false);
}

// The bar's buttons in one row from edge to edge, in the order a player
// reads them; whatever is hidden in a mode (the location's buttons on the
// board, an event's button between events) takes no room, so the shown
// ones never lie on each other or run past the screen's edge.
void LayOutBottomBar(GameObject* bar) {
  auto* row = bar->AddComponent<layout::RowLayout>();
  row->justify = layout::Align::Spread;
  for (const char* name : {"collectables", "renovation", "map", "shop", "play", "renovationBack"})
    if (GameObject* o = bar->FindChild(name)) row->items.emplace_back(o);
  for (auto& c : bar->children())
    if (text::StartsWith(c->name, "EventButton_")) row->items.emplace_back(c.get());
  for (const char* name : {"inventory", "storage", "cafes"})
    if (GameObject* o = bar->FindChild(name)) row->items.emplace_back(o);
  row->Apply();
}

// The location view's own buttons lie in a row under the top bar, over the
// location's back wall where no character walks: the events, the map and
// decorating from the left edge, the delivery rush at the right edge.
constexpr float kLocationRowTop = 236;  // from the screen's top edge
constexpr float kEdgeMargin = 16;
constexpr float kLocationRowGap = 12;

void LayOutLocationButtons(GameObject* root) {
  std::vector<GameObject*> row;
  for (auto& c : root->children())
    if (text::StartsWith(c->name, "EventButton_")) row.push_back(c.get());
  for (const char* name : {"LocationsButton", "RenovateButton"})
    if (GameObject* o = root->FindChild(name)) row.push_back(o);
  float left = kEdgeMargin;
  // An event board's way back to the main game hangs under the top bar at
  // the left: the row starts beside it.
  GameObject* bar = root->FindChild("TopBar");
  if (GameObject* back = bar ? bar->FindChild("maingame") : nullptr)
    if (auto* rt = back->GetComponent<RectTransform>()) left = rt->WorldBox().right + kLocationRowGap;
  for (GameObject* o : row) {
    layout::AnchorToScreen(o, layout::Align::Start, layout::Align::End, {left, 0, kLocationRowTop, 0});
    left += layout::Extent(o).x + kLocationRowGap;
  }
  // The rush's time plate runs past the button's sides.
  if (GameObject* rush = root->FindChild("deliveryRushMainScreen"))
    layout::AnchorToScreen(rush, layout::Align::End, layout::Align::End, {0, kEdgeMargin + 24, kLocationRowTop, 0});
}

void BuildHand(GameObject* root, GameField& f) {
  Image* hand = Picture(root, "Hand", {}, {140, 140, 0}, "hand", Color::White());
  f.hand = hand->gameObject()->AddComponent<CanvasGroup>();
  f.hand->alpha = 0;
  f.hand->blocksRaycasts = false;
  hand->gameObject()->SetActive(false);
}

void BuildWindows(GameObject* root, GameField& f, BoardScreen& s) {
  s.storage = BuildStorage(root);
  s.itemInfo = BuildItemInfo(root);
  s.buyEnergy = BuildBuyEnergy(root);
  s.coins = BuildCoins(root);
  s.newLevel = BuildNewLevel(root);
  s.popup = BuildPopupWindow(root);
  s.messageBox = BuildMessageBox(root);
  f.storageWindow = s.storage->gameObject();
  f.itemInfo = s.itemInfo->gameObject();
  f.energyWindow = s.buyEnergy->gameObject();
  f.coinsWindow = s.coins->gameObject();
  f.newLevelWindow = s.newLevel->gameObject();
  f.messageBox = s.messageBox->gameObject();
}

void BuildSystems(GameObject* root, GameField& f, BoardScreen& s) {
  s.sounds = root->AddComponent<BoardSounds>();
  s.sounds->sfxMerge.clip = f.sfxMerge;
  s.sounds->sfxWoosh.clip = f.sfxWoosh;
  s.sounds->sfxBtn.clip = f.sfxBtn;
  s.sounds->sfxBox.clip = f.sfxBox;
  s.sounds->sfxOrder.clip = f.sfxOrder;
  s.sounds->sfxChapter.clip = f.sfxChapter;
  s.sounds->sfxMissionApply.clip = f.sfxMissionApply;
  s.sounds->sfxNewLvl.clip = f.sfxNewLvl;
  s.buttons = root->AddComponent<BoardButtons>();
  s.infoPanel = root->AddComponent<InfoPanel>();
  s.hints = root->AddComponent<MergeHints>();
  s.inventory = root->AddComponent<InventoryButton>();
  s.levelBar = root->AddComponent<LevelBar>();
  s.topBar = root->AddComponent<TopBar>();
  s.bubbles = root->AddComponent<BubbleAds>();
  s.energy = root->AddComponent<EnergyRecharge>();
  s.energy->timer = f.energyTimer;
  s.energy->timerText = f.energyTimerLabel;
  s.energy->unlimited = f.unlimEnergy;
  if (f.energyLabel) s.energy->energyNumber = f.energyLabel->gameObject();
  s.buttons->board = &f;
  s.links = root->AddComponent<BoardScreenLinks>();
  s.links->buttons = s.buttons;
  s.links->inventory = s.inventory;
  s.links->infoPanel = s.infoPanel;
  s.links->levelBar = s.levelBar;
  s.links->energy = s.energy;
  s.links->buyEnergy = s.buyEnergy;
  s.links->BindTo(f);
  s.infoPanel->board = &f;
  s.hints->board = &f;
  s.inventory->board = &f;
  s.levelBar->board = &f;
  s.topBar->board = &f;
  s.bubbles->board = &f;
}

}  // namespace

BoardScreen BuildBoardScreen(Scene& scene) { return BuildBoardScreen(scene, BoardCoreOptions{}); }

BoardScreen BuildBoardScreen(Scene& /*scene*/, const BoardCoreOptions& options) {
  BoardScreen s;
  s.core = BuildBoardCore(options);
  if (!s.core.ok()) {
    s.error = s.core.error.empty() ? "board core was not built" : s.core.error;
    return s;
  }
  GameField& f = *s.core.field;
  GameObject* root = s.core.root;
  s.field = &f;
  BuildBackground(root, f);
  if (s.core.topBar) BuildTopBar(s.core.topBar, f);
  if (f.bottomUI) BuildBottomBar(f.bottomUI.get(), f);
  BuildInfoPanel(root, f);
  BuildHand(root, f);
  BuildWindows(root, f, s);
  BuildSystems(root, f, s);
  BuildCustomersScreen(s);
  // The renovatable locations and the map (game/locations), then the timed
  // events' buttons and windows (game/events).
  std::string fault = BuildLocations(s, options.contentDir);
  if (fault.empty()) fault = BuildEvents(s, options.contentDir);
  if (fault.empty() && f.bottomUI) LayOutBottomBar(f.bottomUI.get());
  if (fault.empty()) LayOutLocationButtons(root);
  if (!fault.empty()) {
    Log::Error("Location and event content: " + fault);
    GameObject::DestroyImmediate(root);
    BoardScreen broken;
    broken.error = fault;
    return broken;
  }
  return s;
}

}  // namespace mc
