// Window builders of the board screen.
#include "game/screens/window_builders.h"

#include "engine/ui/input_field.h"

#include "game/board/item_info.h"
#include "game/ui/message_box.h"
#include "game/ui/popup_window.h"
#include "game/ui/scale_tooltip.h"
#include "game/ui/screen_widgets.h"
#include "game/board/storage.h"
#include "game/customers/buy_energy.h"
#include "game/customers/coins.h"
#include "game/customers/developer_panel.h"
#include "game/customers/new_level.h"

namespace mc {
using namespace widgets;

namespace {
// The round close button in the frame's top right corner.
Button* CloseButton(const Window& w, float xPx, float yPx) {
  // Takes the button's centre in pixels from the frame's centre, as the frames differ in size. In
  // the message box, half of which is 440 by 310, a button at (400, 270) hangs 5 over the corner.
  return MakeButton(w.frame, "close", w.u(xPx, yPx), w.u(90, 90), "button_round", kRed, "X", w.u(44));
}
}  // namespace

// Builds both button layouts of a question, the pair and the single middle button, and leaves the
// choice to the MessageBox component. Title and text are empty until a message is shown.
MessageBox* BuildMessageBox(GameObject* parent) {
  Window w = MakeWindow(parent, "MessageBox", 1, {880, 620, 0});
  auto* box = w.root->AddComponent<MessageBox>();
  box->anim = w.anim;
  box->frame = w.frame;
  box->title = Label(w.frame, "title", w.u(0, 220), w.u(800, 80), "", w.u(48), kGold);
  box->text = Label(w.frame, "text", w.u(0, 40), w.u(800, 260), "", w.u(40));
  box->ok = MakeButton(w.frame, "ok", w.u(-200, -200), w.u(320, 120), "button", kGreen, "OK", w.u(44));
  box->cancel = MakeButton(w.frame, "cancel", w.u(200, -200), w.u(320, 120), "button", kRed,
                           "Cancel", w.u(44));
  // It overlaps the pair: it spans -160 to 160, while "ok" ends at -40 and "cancel" starts at 40.
  // So it must not be shown together with them.
  box->okCenter = MakeButton(w.frame, "okCenter", w.u(0, -200), w.u(320, 120), "button", kGreen,
                             "OK", w.u(44));
  box->close = CloseButton(w, 400, 270);
  box->back = w.background;
  UseWindowUnits(w);
  return box;
}

// A window with a single text and no buttons. The scale constant of PopupWindow is handed to
// MakeWindow, so that the measures from w.u fit the scale this window uses.
PopupWindow* BuildPopupWindow(GameObject* parent) {
  Window w = MakeWindow(parent, "PopupWindow", PopupWindow::kScale, {700, 400, 0});
  auto* popup = w.root->AddComponent<PopupWindow>();
  popup->anim = w.anim;
  popup->frame = w.frame;
  // Takes the canvas group already on the window's root instead of adding one, so it relies on
  // MakeWindow having put it there.
  popup->cg = w.root->GetComponent<CanvasGroup>();
  Label(w.frame, "text", {}, w.u(640, 340), "", w.u(40));
  // Called once the animation, the frame, the group and the text label are in place; keep it after
  // them.
  popup->Configure();
  UseWindowUnits(w);
  return popup;
}

// Builds the storage window with an empty grid and one hidden slot to make the others from. Most
// measures here are given directly in the window's units, while the close button's are in pixels
// through w.u, so the two kinds of number cannot be compared.
Storage* BuildStorage(GameObject* parent) {
  Window w = MakeWindow(parent, "Storage", 1, {980, 910, 0});
  auto* st = w.root->AddComponent<Storage>();
  st->anim = w.anim;
  st->frame = w.frame;
  Label(w.frame, "title", {0, 140, 0}, {300, 40, 0}, "Storage", 18, kGold);
  st->close = CloseButton(w, 400, 400);
  st->back = w.background;
  // The height fits three rows exactly: 3 * 80 + 2 * 5 = 250. A fourth row would need 335.
  GameObject* grid = Rect(w.frame, "container", {0, -20, 0}, {330, 250, 0});
  auto* layout = grid->AddComponent<GridLayout>();
  layout->columns = 4;
  layout->centreLastRow = true;
  layout->cellSize = {80, 80, 0};
  layout->spacing = {5, 5, 0};
  st->container = grid;
  // The slot template sits outside the row, hidden.
  Image* bg = Picture(w.root, "slot", {}, {80, 80, 0}, "slot", kSlot, false);
  GameObject* so = bg->gameObject();
  auto* slot = so->AddComponent<StorageSlot>();
  // Covers the whole cell without a picture of its own, so a tap anywhere in the slot counts as a
  // choice of that place. It is built first so that the icon and the info button draw above it.
  slot->place = MakeButton(so, "place", {}, {80, 80, 0}, "", Color::Clear());
  slot->icon = Picture(so, "icon", {}, {64, 64, 0}, "", Color(1, 1, 1, 1));
  slot->info = MakeButton(so, "info", {28, 28, 0}, {22, 22, 0}, "button_round", kBlue, "i", 16);
  // As large as the cell and built after the other parts, so while active it covers the place
  // button, the icon and the info button. A slot that holds an item needs it hidden.
  slot->buy = MakeButton(so, "buy", {}, {80, 80, 0}, "button", kGreen, "", 16);
  slot->price = PriceTag(slot->buy->gameObject(), "price", {0, -20, 0}, {70, 24, 0}, "icon_gem", 18);
  Label(slot->buy->gameObject(), "plus", {0, 12, 0}, {76, 36, 0}, "+", 28);
  so->SetActive(false);
  st->slot = slot;
  UseWindowUnits(w);
  return st;
}

// Builds the item's window: an upper grid, a caption, and a lower grid for what the caption
// announces. Both grids start empty; one hidden slot serves as the pattern.
ItemInfo* BuildItemInfo(GameObject* parent) {
  Window w = MakeWindow(parent, "ItemInfo", ItemInfo::kScale, {960, 960, 0});
  auto* info = w.root->AddComponent<ItemInfo>();
  info->anim = w.anim;
  info->frame = w.frame;
  info->title = Label(w.frame, "title", w.u(0, 400), w.u(860, 70), "", w.u(48), kGold);
  GameObject* row = Rect(w.frame, "container", w.u(0, 170), w.u(880, 330));
  auto* grid = row->AddComponent<GridLayout>();
  // Six columns use the row's full width: 6 * 140 + 5 * 8 = 880. Two rows take 328 of the 330 in
  // height, so more than twelve cells would run out of the container.
  grid->columns = 6;
  grid->centreLastRow = true;
  grid->cellSize = w.u(140, 160);
  grid->spacing = w.u(8, 8);
  info->container = row;
  info->creates = Label(w.frame, "creates", w.u(0, -60), w.u(860, 60), "", w.u(40));
  GameObject* row1 = Rect(w.frame, "container1", w.u(0, -250), w.u(880, 260));
  auto* grid1 = row1->AddComponent<GridLayout>();
  // Four columns take 584 of the 880 in width, and two rows take 248 of the 260 in height, so this
  // grid has room for eight cells.
  grid1->columns = 4;
  grid1->centreLastRow = true;
  grid1->cellSize = w.u(140, 120);
  grid1->spacing = w.u(8, 8);
  info->container1 = row1;
  info->close = CloseButton(w, 430, 430);
  info->back = w.background;
  // Has the size of a cell in the upper grid. It hangs on the window's root, not in a container,
  // so neither grid gives it a cell.
  GameObject* so = Rect(w.root, "slot", {}, w.u(140, 160));
  auto* slot = so->AddComponent<ItemInfoSlot>();
  slot->frame = Picture(so, "frame", {}, w.u(140, 160), "slot", kSlot);
  slot->back = Picture(so, "back", w.u(0, 10), w.u(110, 110), "slot_glow", Color(0.35f, 0.37f, 0.5f, 1))
                   ->gameObject();
  slot->icon = Picture(so, "icon", w.u(0, 10), w.u(100, 100), "", Color::White());
  // The question mark has the same box as the icon and draws above it, so the two are
  // alternatives: an unknown item shows the mark in the icon's place.
  slot->unknown = Label(so, "unknown", w.u(0, 10), w.u(100, 100), "?", w.u(60))->gameObject();
  // The level runs along the cell's lower edge, from -80 to -44, and so stays clear of the icon,
  // which ends at -40.
  slot->lvl = Label(so, "lvl", w.u(0, -62), w.u(130, 36), "", w.u(36));
  so->SetActive(false);
  info->slot = slot;
  UseWindowUnits(w);
  return info;
}

// Offers two ways to energy side by side, a purchase and an advert. Each button is built without a
// caption and carries its own tag as a child, so the tag is hidden or moved along with its button.
BuyEnergy* BuildBuyEnergy(GameObject* parent) {
  Window w = MakeWindow(parent, "BuyEnergy", 1, {880, 720, 0});
  auto* be = w.root->AddComponent<BuyEnergy>();
  be->anim = w.anim;
  be->background = w.background;
  Label(w.frame, "title", w.u(0, 270), w.u(800, 80), "Energy", w.u(48), kGold);
  be->icon = Picture(w.frame, "energyIcon", w.u(0, 110), w.u(160, 160), "icon_energy", Color::White())->gameObject();
  // The amount is fixed text, and no field of the component is given this label.
  Label(w.frame, "amount", w.u(0, -10), w.u(400, 60), "+100", w.u(44));
  // The purchase says what it costs; the advert, what watching it gives.
  be->buy = MakeButton(w.frame, "buy", w.u(-200, -200), w.u(340, 130), "button", kGreen);
  be->price = PriceTag(be->buy->gameObject(), "price", w.u(0, -4), w.u(200, 70), "icon_gem", w.u(48));
  be->advert = MakeButton(w.frame, "advert", w.u(200, -200), w.u(340, 130), "button", kBlue);
  // Shifted left to make room for the energy icon: the tag ends at 80 and the icon starts at 82,
  // inside the button's half width of 170.
  be->adAmount = PriceTag(be->advert->gameObject(), "adAmount", w.u(-20, -4), w.u(200, 70), "icon_video", w.u(48));
  Picture(be->advert->gameObject(), "adEnergy", w.u(110, -4), w.u(56, 56), "icon_energy", Color::White());
  be->close = CloseButton(w, 400, 320);
  UseWindowUnits(w);
  return be;
}

// Tells the player how stars are earned and offers a way to the board. Its texts are fixed, so
// just the animation, the buttons and the background are handed to the component.
Coins* BuildCoins(GameObject* parent) {
  Window w = MakeWindow(parent, "Coins", 1, {880, 720, 0});
  auto* c = w.root->AddComponent<Coins>();
  c->anim = w.anim;
  Label(w.frame, "title", w.u(0, 270), w.u(800, 80), "Stars", w.u(48), kGold);
  Label(w.frame, "text", w.u(0, 90), w.u(800, 200), "Serve customers on the board to earn stars",
        w.u(40));
  Text* hint = Label(w.frame, "hint", w.u(0, -50), w.u(600, 60), "Tap Play", w.u(36), kGold);
  // The hint moves by its own component, with a delay of 0.5 and its transparency animated too;
  // Coins holds no reference to it.
  auto* tip = hint->gameObject()->AddComponent<ScaleTooltip>();
  tip->delay = 0.5f;
  tip->animateAlpha = true;
  c->play = MakeButton(w.frame, "play", w.u(0, -210), w.u(360, 130), "button", kGreen, "Play",
                       w.u(44));
  c->close = CloseButton(w, 400, 320);
  c->back = w.background;
  UseWindowUnits(w);
  return c;
}

namespace {
// Builds the panel inside the level window's frame and gives it a pointer back to that window,
// which must therefore exist already. The panel is 20 smaller than the frame each way and takes
// taps, so the window's controls beneath it are out of reach while it is open.
DeveloperPanel* BuildDeveloperPanel(const Window& w, NewLevel* window) {
  GameObject* p = Picture(w.frame, "developerPanel", {}, w.u(860, 980), "", Color(0.08f, 0.08f, 0.1f, 0.95f),
                          true)->gameObject();
  auto* dev = p->AddComponent<DeveloperPanel>();
  dev->window = window;
  // A caption and a field to type into; the typed text shows on the label
  // named after the field.
  auto field = [&](const char* name, float y, InputField::ContentType type, const char* hint) {
    Label(p, std::string(name) + "Caption", w.u(-300, y), w.u(220, 60), name, w.u(36),
          Color::White(), TextAlign::Left);
    Image* box = Picture(p, std::string(name) + "Box", w.u(60, y), w.u(440, 70), "button", Color(1, 1, 1, 0.2f),
                         true);
    auto* input = box->gameObject()->AddComponent<InputField>();
    input->contentType = type;
    input->characterLimit = 40;
    Text* label = Label(box->gameObject(), name, {}, w.u(410, 60), "", w.u(36), Color::White(), TextAlign::Left);
    // Without wrapping, a long entry stays on one line instead of growing out of the low box. The
    // placeholder gets the same setting, as it occupies the same place.
    label->wrap = false;
    Text* placeholder = Label(box->gameObject(), "placeholder", {}, w.u(410, 60), hint, w.u(32),
                              Color(1, 1, 1, 0.4f), TextAlign::Left);
    placeholder->wrap = false;
    input->textComponent = label;
    input->placeholder = placeholder;
    return input;
  };
  using Type = InputField::ContentType;
  dev->gems = field("gems", 420, Type::IntegerNumber, "0");
  dev->stars = field("stars", 330, Type::IntegerNumber, "0");
  dev->exp = field("exp", 240, Type::IntegerNumber, "0");
  // The one field with free text, because its entries mix letters with a colon; the three above
  // take whole numbers.
  dev->item = field("item", 150, Type::Standard, "item, reset, push or key:value");
  // The name serves both as the object's name and as the caption, so renaming a button changes
  // what is read on it. Two columns at -200 and 200 with a width of 380 leave a gap of 20.
  auto btn = [&](const char* name, float x, float y) {
    return MakeButton(p, name, w.u(x, y), w.u(380, 90), "", Color(0.3f, 0.3f, 0.4f, 1), name, w.u(32));
  };
  dev->addGemsStars = btn("addGemsStars", -200, 40);
  dev->addItem = btn("addItem", 200, 40);
  dev->levels = btn("levels", -200, -70);
  dev->activateEvents = btn("activateEvents", 200, -70);
  dev->showInt = btn("showInt", -200, -180);
  dev->showReward = btn("showReward", 200, -180);
  dev->verboseLogs = btn("verboseLogs", -200, -290);
  dev->disableDeveloperMode = btn("disableDeveloperMode", 200, -290);
  p->SetActive(false);
  return dev;
}
}  // namespace

// Builds one window with two faces in the same space: the level-up picture with its rays, and the
// title with the progress box. NewLevel holds the parts separately so that it can show one face
// and hide the other.
NewLevel* BuildNewLevel(GameObject* parent) {
  Window w = MakeWindow(parent, "NewLevel", 1, {880, 1000, 0});
  auto* nl = w.root->AddComponent<NewLevel>();
  nl->anim = w.anim;
  nl->framePicture = Picture(w.frame, "framePicture", w.u(0, 330), w.u(820, 260), "rays",
                             Color(0.95f, 0.8f, 0.45f, 0.6f))->gameObject();
  nl->newLvlIcon = Picture(w.frame, "newLvlIcon", w.u(0, 330), w.u(260, 260), "level_up", Color::White())->gameObject();
  // A child of the icon, so it disappears with the icon and needs no field.
  Label(nl->newLvlIcon.get(), "caption", w.u(0, -150), w.u(600, 60), "Level up!", w.u(48), kGold);
  nl->title = Label(w.frame, "title", w.u(0, 420), w.u(800, 70), "Level", w.u(48), kGold)->gameObject();
  // Groups both level numbers, the bar and the experience text under one object, so that a single
  // switch hides them all. It overlaps the level-up icon, which reaches down to 200 while this box
  // reaches up to 360.
  GameObject* box = Rect(w.frame, "lvlBox", w.u(0, 250), w.u(800, 220));
  nl->lvlBox = box;
  nl->lvl = Label(box, "lvl", w.u(-330, 0), w.u(120, 100), "", w.u(48));
  nl->nextLvl = Label(box, "nextLvl", w.u(330, 0), w.u(120, 100), "", w.u(48));
  Image* bar = Picture(box, "bar", {}, w.u(480, 50), "bar", Color(0.1f, 0.1f, 0.15f, 1));
  nl->fill = Picture(bar->gameObject(), "fill", {}, w.u(480, 50), "bar", kGreen);
  nl->expText = Label(box, "exp", w.u(0, -70), w.u(480, 50), "", w.u(36));
  GameObject* rewards = Rect(w.frame, "rewards", w.u(0, 0), w.u(800, 200));
  auto* row = rewards->AddComponent<LinearLayout>();
  // Four rewards fit the row: 4 * 180 + 3 * 20 = 780 of 800. A fifth would need 980, more than the
  // frame's width.
  row->itemSize = w.u(180);
  row->spacing = w.u(20);
  nl->rewards = rewards;
  // The hidden pattern for a reward has the row's item size and lies outside the row, so the
  // layout does not count it.
  GameObject* so = Rect(w.root, "rewardSlot", {}, w.u(180, 180));
  auto* slot = so->AddComponent<NewLevelSlot>();
  Picture(so, "back", {}, w.u(180, 180), "slot", kSlot);
  slot->icon = Picture(so, "icon", {}, w.u(150, 150), "", Color::White());
  so->SetActive(false);
  nl->slot = slot;
  nl->reward = MakeButton(w.frame, "reward", w.u(0, -300), w.u(400, 130), "button", kGreen,
                          "Collect", w.u(44));
  // The group is on the button alone, so it affects the button and its caption but not the rewards
  // above.
  nl->rewardGroup = nl->reward->gameObject()->AddComponent<CanvasGroup>();
  nl->close = CloseButton(w, 400, 460);
  // Here "back" is a button in the frame's left corner, not the window's background as in the
  // other windows.
  nl->back = MakeButton(w.frame, "back", w.u(-400, 460), w.u(90, 90), "button_round", kBlue, "<", w.u(44));
  // The developer's hidden corner: it takes presses and shows nothing.
  nl->developerOpener = MakeButton(w.frame, "developer", w.u(390, -450), w.u(80, 80), "", Color(1, 1, 1, 0));
  // Built after the rest of the frame so that it draws above it. When open it also covers the
  // corner that opens it, so that corner cannot be used to close it.
  nl->developer = BuildDeveloperPanel(w, nl);
  // The window's own close and back buttons stay above the developer panel.
  nl->close->gameObject()->SetAsLastSibling();
  nl->back->gameObject()->SetAsLastSibling();
  UseWindowUnits(w);
  return nl;
}

}  // namespace mc
