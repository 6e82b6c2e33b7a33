// Customers row, tutorial overlay, shop and character windows of the board screen.
#include "game/screens/customers_builders.h"

#include <array>
#include <memory>

#include "engine/core/input.h"
#include "game/board/game_field.h"
#include "game/screens/board_buttons.h"
#include "game/screens/board_screen_links.h"
#include "game/screens/board_screen_builder.h"
#include "game/ui/screen_widgets.h"
#include "game/board/tutorial.h"
#include "game/board/tutorial_steps.h"
#include "game/customers/customer_info.h"
#include "game/customers/customer_slot.h"
#include "game/customers/customers.h"
#include "game/customers/developer_panel.h"
#include "game/customers/new_level.h"
#include "game/customers/shop.h"
#include "game/customers/sprite_character.h"
#include "game/board/top_bar.h"

namespace mc {
using namespace widgets;

namespace {
constexpr Color kCard{0.98f, 0.95f, 0.88f, 1};
constexpr Color kOrders{0.9f, 0.84f, 0.72f, 1};
constexpr Color kDim{0.03f, 0.04f, 0.08f, 0.72f};
constexpr Color kInk{0.2f, 0.16f, 0.12f, 1};
// The row sits between the top bar and the board (its centre, from the screen
// centre), scaled so that a card's 225 units fit the band between them.
constexpr float kRowY = 660;
// Scaled by 0.66, the 240 units take 158.4, so the row covers about 581 to 739 above the screen
// centre; a card's 225 units take 148.5 of that.
constexpr float kRowHeight = 240;
constexpr float kRowScale = 0.66f;

// The caption is given as a text key, not as the text itself, and its label is as large as the
// button.
Button* KeyButton(GameObject* parent, const std::string& name, Vec3 pos, Vec3 size, Color tint,
                  const std::string& key, float fontSize) {
  Button* b = MakeButton(parent, name, pos, size, "button", tint);
  KeyLabel(b->gameObject(), "label", {}, size, key, fontSize);
  return b;
}

// Moves the point that the object's position refers to. With (0, 0.5) that is the middle of the
// left edge, so a wider object grows to the right only. An object without a RectTransform is left
// alone.
void Pivot(GameObject* o, float x, float y) {
  if (auto* rt = o->GetComponent<RectTransform>()) rt->pivot = {x, y, 0};
}

// Puts `o` just before its sibling `name` (draw and hit order), or leaves it last.
void PlaceBefore(GameObject* o, const char* name) {
  // Taking the sibling's own index pushes that sibling one place on: an object at 9 placed before
  // one at 4 ends at 4, and the other moves to 5. This counts on the object standing after the
  // sibling, as a newly made one does.
  GameObject* parent = o->parent();
  if (!parent) return;
  if (GameObject* s = parent->FindChild(name)) o->SetSiblingIndex(s->GetSiblingIndex());
}

// A window whose animation starts from another base than 1.1: the frame's
// units are still screen pixels when the window is fully open.
Window MakeWindowBase(GameObject* parent, const std::string& name, float factor, float base, Vec3 framePx) {
  // MakeWindow sizes the frame for its usual base, so the base, the scale k and the frame size are
  // all set again here. For the character window k is (1.3 + 1.5) * 0.52 = 1.456, and its 920 x
  // 1400 px frame becomes about 632 x 962 units. The three must change together, or the open
  // window misses its pixel size.
  Window w = MakeWindow(parent, name, factor, framePx);
  w.anim->base = base;
  w.k = (base + 1.5f) * factor;
  if (auto* rt = w.frame->GetComponent<RectTransform>()) rt->size = {framePx.x / w.k, framePx.y / w.k, 0};
  // Applied again because the base has changed since the window was made.
  w.anim->Apply();
  return w;
}

// The place is in screen pixels from the frame's centre. In the 900 x 1260 windows (410, 590) puts
// the 90 px button 5 px over the top right corner.
Button* CloseButton(const Window& w, float xPx, float yPx) {
  return MakeButton(w.frame, "close", w.u(xPx, yPx), w.u(90, 90), "button_round", kRed, "X", w.u(44));
}
}  // namespace

// ---------------------------------------------------------------- card

CustomerSlot* BuildCustomerSlot(GameObject* parent) {
  // Builds the card as a hidden part's pattern would need it: empty texts and pictures, with the
  // parts reachable through the CustomerSlot fields. The component is made on its own, filled, and
  // attached at the very end.
  const float h = CustomerSlot::kHeight;
  Image* back = Picture(parent, "CustomerSlot", {}, {CustomerSlot::kBaseWidth + CustomerSlot::kOrderWidth, h, 0},
                        "", kCard, true);
  GameObject* o = back->gameObject();
  // With the pivot on the left edge the x values of the parts below count from there: the frames
  // at 232, 464 wide, cover 0 to 464, and the portrait at 112 covers 27 to 197.
  Pivot(o, 0, 0.5f);
  o->AddComponent<CanvasGroup>();
  // The parts first: the card runs its creation step when it is attached.
  auto made = std::make_unique<CustomerSlot>();
  // The plain pointer is taken now because the unique_ptr gives up the component when it is
  // attached.
  CustomerSlot* card = made.get();
  card->orderback = back;
  // The three frames share one place and size and are all left active here, so the later ones lie
  // over the earlier.
  card->frame = Picture(o, "frame", {232, 0, 0}, {464, h, 0}, "", Color(0.75f, 0.6f, 0.35f, 1));
  card->framegold = Picture(o, "framegold", {232, 0, 0}, {464, h, 0}, "", kGold);
  card->framevip = Picture(o, "framevip", {232, 0, 0}, {464, h, 0}, "", Color(0.6f, 0.3f, 0.8f, 1));
  card->portrait = Picture(o, "portrait", {112, 22, 0}, {170, 170, 0}, "", Color::White());
  card->xpIcon = Picture(o, "xpIcon", {112, 22, 0}, {70, 70, 0}, "icon_star", kGold)->gameObject();
  card->locked = Picture(o, "locked", {112, 22, 0}, {90, 90, 0}, "lock", Color::White())->gameObject();
  card->lvlObject = Label(o, "lvl", {30, 90, 0}, {60, 40, 0}, "", 30, kInk)->gameObject();
  GameObject* rewardFrame = Picture(o, "rewardFrame", {112, -86, 0}, {180, 46, 0}, "panel",
                                    Color(0.25f, 0.2f, 0.3f, 0.85f))->gameObject();
  card->rewardFrame = rewardFrame;
  // The coin covers -80 to -36 inside the reward frame and the amount's label starts at -36, so
  // the two meet without overlapping. Changing one width means moving the other.
  GameObject* coinSlot = Rect(rewardFrame, "coinSlot", {-58, 0, 0}, {44, 44, 0});
  card->coinSlot = coinSlot;
  Image* coin = Picture(coinSlot, "coinIcon", {}, {44, 44, 0}, "icon_gem", Color::White());
  Picture(coin->gameObject(), "fx", {}, {90, 90, 0}, "sparkle", Color(1, 1, 0.8f, 0.9f))->gameObject()->SetActive(false);
  card->coinIcon = coin->gameObject();
  card->reward = Label(rewardFrame, "reward", {24, 0, 0}, {120, 44, 0}, "", 34, kGold, TextAlign::Left);
  Image* ordersFrame = Picture(o, "ordersFrame", {CustomerSlot::kBaseWidth - CustomerSlot::kFrameMargin + 0, 0, 0},
                               {CustomerSlot::kOrderWidth + CustomerSlot::kFrameMargin, CustomerSlot::kFrameHeight, 0},
                               "", kOrders);
  // The orders begin 225 units from the card's left edge; this value replaces the x given above.
  // With the left pivot a change of width moves just the right side.
  ordersFrame->gameObject()->localPosition.x = 225;
  Pivot(ordersFrame->gameObject(), 0, 0.5f);
  // The frame and the container inside it have a CanvasGroup each, so they can be faded
  // separately.
  ordersFrame->gameObject()->AddComponent<CanvasGroup>();
  card->ordersFrame = ordersFrame->gameObject();
  GameObject* orders = Rect(ordersFrame->gameObject(), "orders", {}, {1, 1, 0});
  orders->AddComponent<CanvasGroup>();
  card->slotContainer = orders;
  // The container's 1.1 scale is divided out beforehand. If an order were 180 wide, the first
  // place would get x = (20 + 90) / 1.1 = 100 and show at 110; neighbours end up one full order
  // width apart. The vector keeps the places from left to right.
  for (int i = 0; i < 3; ++i) {
    // The places sit where they belong once the container has its 1.1 scale.
    const float x = (20 + CustomerSlot::kOrderWidth / 2 + CustomerSlot::kOrderWidth * i) / 1.1f;
    Button* place = MakeButton(orders, "slot" + std::to_string(i), {x, 0, 0}, {164, 164, 0}, "customer_order",
                               Color::White());
    place->transition = false;
    Picture(place->gameObject(), "icon", {}, {140, 140, 0}, "", Color::White());
    // Made after the icon, so the tick is drawn over its lower right corner; it starts hidden.
    Picture(place->gameObject(), "check", {54, -54, 0}, {48, 48, 0}, "checkmark", Color::White())
        ->gameObject()->SetActive(false);
    card->slots.emplace_back(place->gameObject());
  }
  // The button lies over the reward frame: it covers y -116 to -64, the reward -109 to -63. It
  // starts hidden so that the reward can be seen.
  Button* complete = KeyButton(o, "completeOrder", {112, -90, 0}, {196, 52, 0}, kGreen, "serve", 32);
  complete->gameObject()->SetActive(false);
  card->completeOrder = complete->gameObject();
  // The object owns the component from here on; the returned pointer is good for as long as the
  // object keeps it. Fields set after this line would come too late for the creation step.
  o->AttachComponent(std::move(made));
  return card;
}

// ------------------------------------------------------------ tutorial

Tutorial* BuildTutorial(GameObject* parent) {
  // Builds a full-screen overlay whose root is the button itself, with the shades, the text frame
  // and the hand as its children. The hand is made last, so it is drawn over the rest.
  GameObject* root = Rect(parent, "Tutorial", {}, {Screen::width, Screen::height, 0});
  // SetPosition places the overlay at the centre of the screen itself, wherever the parent stands.
  root->SetPosition({Screen::width / 2.0f, Screen::height / 2.0f, 0});
  auto* hit = root->AddComponent<Image>();
  // The image is invisible but spans the screen: it gives the button an area to be pressed on.
  hit->color = Color(0, 0, 0, 0);
  auto* cg = root->AddComponent<CanvasGroup>();
  cg->alpha = 0;
  auto* btn = root->AddComponent<Button>();
  btn->transition = false;
  std::array<Ref<RectTransform>, 4> shades;
  // The shades start with no size and dim nothing until they are given one. Their order in the
  // array is the order they are made in.
  for (int i = 0; i < 4; ++i) {
    Image* s = Picture(root, "shade" + std::to_string(i), {}, {0, 0, 0}, "", kDim);
    shades[i] = s->gameObject()->GetComponent<RectTransform>();
  }
  GameObject* area = Picture(root, "visibleArea", {}, {100, 100, 0}, "", Color(1, 1, 1, 0))->gameObject();
  GameObject* frame = Picture(root, "frame", {0, 500, 0}, {900, 220, 0}, "tutorial_frame",
                              Color(0.99f, 0.96f, 0.86f, 1))->gameObject();
  Text* text = Label(frame, "text", {}, {840, 190, 0}, "", 44, kInk);
  Image* hand = Picture(root, "hand", {}, {130, 130, 0}, "tutorial_hand", Color::White());
  // The hand has its own group, so it fades apart from the overlay, and it lets presses through to
  // whatever it points at.
  auto* handcg = hand->gameObject()->AddComponent<CanvasGroup>();
  handcg->alpha = 0;
  handcg->blocksRaycasts = false;
  // The references first: the overlay wires its button when it is created.
  auto t = std::make_unique<Tutorial>();
  t->text = text;
  t->frame = frame;
  t->hand = hand->gameObject();
  t->visibleArea = area->GetComponent<RectTransform>();
  t->shades = shades;
  t->btn = btn;
  t->cg = cg;
  t->handcg = handcg;
  Tutorial* raw = t.get();
  root->AttachComponent(std::move(t));
  // Hidden last, after the component has been attached and has wired its button.
  root->SetActive(false);
  return raw;
}

// ---------------------------------------------------------------- shop

Shop* BuildShop(GameObject* parent) {
  // Builds the window, an empty list and one hidden pattern row. Sizes are written in screen
  // pixels and turned into the frame's units by w.u.
  Window w = MakeWindow(parent, "Shop", 1, {900, 1260, 0});
  auto* shop = w.root->AddComponent<Shop>();
  shop->anim = w.anim;
  KeyLabel(w.frame, "title", w.u(0, 560), w.u(800, 80), "shop", w.u(52), kGold);
  shop->timer = Label(w.frame, "timer", w.u(0, 480), w.u(800, 56), "", w.u(36));
  GameObject* list = Rect(w.frame, "container", w.u(0, 60), w.u(820, 780));
  auto* grid = list->AddComponent<GridLayout>();
  // One column with a step of 124 + 8 = 132 px: five rows take 652 of the list's 780 px.
  grid->columns = 1;
  grid->cellSize = w.u(820, 124);
  grid->spacing = w.u(0, 8);
  shop->container = list;
  // The pattern row hangs on the window's root and not in the list, so the grid gives it no cell.
  Image* rowBack = Picture(w.root, "slot", {}, w.u(820, 124), "shop_row", Color(0.24f, 0.27f, 0.4f, 1));
  GameObject* row = rowBack->gameObject();
  auto* slot = row->AddComponent<ShopSlot>();
  GameObject* iconBox = Rect(row, "iconBox", w.u(-340, 0), w.u(110, 110));
  slot->icon = Picture(iconBox, "icon", {}, w.u(110, 110), "", Color::White());
  slot->left = Label(row, "left", w.u(-110, 0), w.u(300, 60), "", w.u(36), Color::White(), TextAlign::Left);
  // The three buy buttons and the tick share one spot at the row's right end, so they can be read
  // only one at a time. A null price means no price label is made; otherwise the label goes
  // straight into the slot's field.
  auto buy = [&](const char* name, const char* iconSprite, Color tint, Ref<Text>* price) {
    Button* b = MakeButton(row, name, w.u(270, 0), w.u(230, 96), "button", tint);
    Picture(b->gameObject(), "icon", w.u(-70, 0), w.u(56, 56), iconSprite, Color::White());
    if (price) *price = Label(b->gameObject(), "price", w.u(30, 0), w.u(130, 70), "", w.u(40));
    return b;
  };
  slot->buyGem = buy("buyGem", "icon_gem", kGreen, &slot->priceGem);
  slot->buyCoin = buy("buyCoin", "icon_star", kGold, &slot->priceCoin);
  slot->buyFree = buy("buyFree", "icon_video", kBlue, nullptr);
  // The free button passed no price field, so its caption takes the place where the others show
  // the price.
  KeyLabel(slot->buyFree->gameObject(), "label", w.u(30, 0), w.u(130, 70), "free", w.u(36));
  slot->checkmark = Picture(row, "checkmark", w.u(270, 0), w.u(70, 70), "checkmark", Color::White())->gameObject();
  row->SetActive(false);
  shop->slot = slot;
  Button* renew = MakeButton(w.frame, "renew", w.u(0, -500), w.u(420, 110), "button", kBlue);
  KeyLabel(renew->gameObject(), "label", w.u(-50, 0), w.u(260, 90), "renew", w.u(40));
  Picture(renew->gameObject(), "icon", w.u(110, 0), w.u(50, 50), "icon_gem", Color::White());
  // The 20 is fixed text and is not handed to any field of the shop here; a change of the renewal
  // price has to be matched in this label.
  Label(renew->gameObject(), "price", w.u(160, 0), w.u(60, 70), "20", w.u(40));
  shop->renew = renew;
  shop->close = CloseButton(w, 410, 590);
  shop->back = w.background;
  // All three window builders call this after their last child is made, so new parts belong above
  // it.
  UseWindowUnits(w);
  return shop;
}

// ----------------------------------------------------------- collection

Characters* BuildCharacters(GameObject* parent) {
  // Not "Characters": the board keeps its character objects under that name.
  Window w = MakeWindow(parent, "Collection", 1, {900, 1260, 0});
  auto* ch = w.root->AddComponent<Characters>();
  ch->anim = w.anim;
  KeyLabel(w.frame, "title", w.u(0, 560), w.u(800, 80), "characters", w.u(52), kGold);
  GameObject* list = Rect(w.frame, "list", w.u(0, 20), w.u(780, 1000));
  auto* grid = list->AddComponent<GridLayout>();
  // Three cells and two gaps fill the list's width exactly: 3 * 250 + 2 * 15 = 780 px. Three rows
  // take 990 of its 1000 px.
  grid->columns = 3;
  grid->cellSize = w.u(250, 320);
  grid->spacing = w.u(15, 15);
  ch->list = list;
  // The template sits outside the list, hidden, so the grid lays out only the slots.
  Image* back = Picture(w.root, "slot", {}, w.u(250, 320), "character_slot", kSlot, true);
  GameObject* so = back->gameObject();
  auto* slot = so->AddComponent<CharacterSlot>();
  // The button sits on the slot's own object, so the whole 250 x 320 px card can be pressed, not
  // just the avatar.
  slot->button = so->AddComponent<Button>();
  slot->avatar = Picture(so, "avatar", w.u(0, 40), w.u(190, 190), "", Color::White());
  // The avatar and the unknown mark have the same place and size, and the mark is made later, so
  // it covers the avatar while it is active.
  slot->unknown = Picture(so, "unknown", w.u(0, 40), w.u(190, 190), "character_unknown",
                          Color(0.5f, 0.5f, 0.6f, 1))->gameObject();
  slot->lvl = Label(so, "lvl", w.u(-70, -100), w.u(100, 60), "", w.u(40), kGold);
  Picture(so, "ordersIcon", w.u(30, -100), w.u(40, 40), "icon_orders", Color::White());
  slot->ordersleft = Label(so, "ordersleft", w.u(85, -100), w.u(80, 60), "", w.u(40));
  so->SetActive(false);
  ch->slot = slot;
  ch->close = CloseButton(w, 410, 590);
  ch->back = w.background;
  UseWindowUnits(w);
  return ch;
}

// ------------------------------------------------------ character window

CustomerInfo* BuildCustomerInfo(GameObject* parent) {
  // Builds the window from top to bottom, then three layers made later: the purchase confirmation,
  // the guide's notes and the free level button. The order of creation is the draw order, so
  // moving a block changes what covers what.
  Window w = MakeWindowBase(parent, "CustomerInfo", 0.52f, 1.3f, {920, 1400, 0});
  auto* ci = w.root->AddComponent<CustomerInfo>();
  ci->anim = w.anim;
  GameObject* fr = w.frame;
  ci->header = Label(fr, "header", w.u(0, 620), w.u(820, 80), "", w.u(54), kGold);
  // Made before the avatar and 40 px larger, so it shows as a 20 px rim around it.
  ci->framevip = Picture(fr, "framevip", w.u(-240, 400), w.u(300, 300), "panel",
                         Color(0.6f, 0.3f, 0.8f, 1))->gameObject();
  ci->avatar = Picture(fr, "avatar", w.u(-240, 400), w.u(260, 260), "", Color::White());
  ci->vipCard = Picture(fr, "vipCard", w.u(-380, 540), w.u(70, 70), "icon_star", kGold)->gameObject();
  ci->vipCard1 = Picture(fr, "vipCard1", w.u(-100, 540), w.u(70, 70), "icon_star", kGold)->gameObject();
  ci->vipCard2 = Picture(fr, "vipCard2", w.u(-240, 250), w.u(200, 44), "", kGold)->gameObject();
  KeyLabel(ci->vipCard2.get(), "label", {}, w.u(200, 44), "legendary", w.u(30), kInk);
  ci->fx = Picture(fr, "fx", w.u(-240, 400), w.u(320, 320), "sparkle", Color(1, 1, 0.8f, 0.9f))->gameObject();
  ci->fx->SetActive(false);
  ci->info = Label(fr, "info", w.u(180, 430), w.u(500, 260), "", w.u(34), Color::White(), TextAlign::Left);
  // Both pictures share one spot, and their order in currency matters: index 0 is the star, index
  // 1 the gem picture, though that object is named "coin". The std::string makes the comparison
  // one of text, not of pointers.
  for (const char* name : {"star", "coin"}) {
    Image* pic = Picture(fr, name, w.u(90, 260), w.u(60, 60), name == std::string("star") ? "icon_star" : "icon_gem",
                         Color::White());
    ci->currency.emplace_back(pic->gameObject());
  }
  ci->coins = Label(fr, "coins", w.u(220, 260), w.u(200, 60), "", w.u(44), kGold, TextAlign::Left);
  GameObject* lvlIcon = Picture(fr, "lvlIcon", w.u(-390, 140), w.u(100, 100), "icon_level", Color::White())->gameObject();
  ci->lvlIcon = lvlIcon;
  ci->lvl = Label(lvlIcon, "lvl", {}, w.u(100, 100), "", w.u(44));
  ci->fx1 = Picture(fr, "fx1", w.u(-390, 140), w.u(200, 200), "sparkle", Color(1, 1, 0.8f, 0.9f))->gameObject();
  ci->fx1->SetActive(false);
  // The bar covers -310 to 310 px, and the level icon and the next level's label each stay 30 px
  // clear of its ends.
  Image* bar = Picture(fr, "bar", w.u(0, 140), w.u(620, 52), "bar", Color(0.1f, 0.1f, 0.15f, 1));
  ci->bar = bar->gameObject();
  // The fill is built at the bar's full width, and before the progress text so that the text stays
  // readable over it.
  ci->expFill = Picture(bar->gameObject(), "expFill", {}, w.u(620, 52), "bar", kGreen);
  ci->expProgress = Label(bar->gameObject(), "expProgress", {}, w.u(620, 52), "", w.u(36));
  ci->nextLvl = Label(fr, "nextLvl", w.u(390, 140), w.u(100, 100), "", w.u(44), kGold);
  // The caption is right-aligned and ends at -76 + 280 = 204 px; its value is left-aligned and
  // starts at 280 - 60 = 220. The pair therefore keeps a 16 px gap whatever the length of the
  // words. The orders line below uses the same numbers.
  KeyLabel(fr, "missingCaption", w.u(-76, 60), w.u(560, 56), "missingcards", w.u(34), Color::White(), TextAlign::Right);
  ci->missingCards = Label(fr, "missingCards", w.u(280, 60), w.u(120, 56), "", w.u(38), kGold, TextAlign::Left);
  KeyLabel(fr, "ordersCaption", w.u(-76, -10), w.u(560, 56), "ordersleft", w.u(34), Color::White(), TextAlign::Right);
  ci->ordersleft = Label(fr, "ordersleft", w.u(280, -10), w.u(120, 56), "", w.u(38), kGold, TextAlign::Left);
  KeyLabel(fr, "typicalCaption", w.u(0, -90), w.u(800, 50), "typicalorders", w.u(32));
  GameObject* row = Rect(fr, "container", w.u(0, -190), w.u(720, 150));
  auto* layout = row->AddComponent<LinearLayout>();
  // Four items with their gaps take 4 * 150 + 3 * 20 = 660 of the row's 720 px.
  layout->itemSize = w.u(150);
  layout->spacing = w.u(20);
  ci->container = row;
  // The icon is a hidden child of the frame, not of the row, so the layout keeps no place for it.
  ci->icon = Picture(fr, "icon", {}, w.u(130, 130), "", Color::White());
  ci->icon->gameObject()->SetActive(false);
  Button* upgrade = MakeButton(fr, "upgrade", w.u(0, -380), w.u(460, 120), "button", kGreen);
  KeyLabel(upgrade->gameObject(), "label", w.u(-70, 0), w.u(280, 100), "levelupbutton", w.u(40));
  Picture(upgrade->gameObject(), "icon", w.u(110, 0), w.u(54, 54), "icon_gem", Color::White());
  ci->upgradePrice = Label(upgrade->gameObject(), "upgradePrice", w.u(180, 0), w.u(90, 90), "", w.u(40));
  ci->upgrade = upgrade;
  // The purchase confirmation over the lower half.
  // It covers the window whole and opaque, so nothing of the window under it
  // shows through or lies under its texts.
  GameObject* conf = Picture(fr, "confirmation", {}, w.u(920, 1400), "window_frame", Color(0.12f, 0.13f, 0.2f, 1),
                             true)->gameObject();
  KeyLabel(conf, "title", w.u(0, 210), w.u(800, 60), "levelupconfirm", w.u(40), kGold);
  KeyLabel(conf, "missingCaption", w.u(-76, 120), w.u(560, 56), "missingcards", w.u(34), Color::White(),
           TextAlign::Right);
  ci->missingCardsConfirmation = Label(conf, "missingCardsConfirmation", w.u(280, 120), w.u(120, 56), "", w.u(38),
                                       kGold, TextAlign::Left);
  KeyLabel(conf, "ordersCaption", w.u(-106, 40), w.u(560, 56), "ordersafter", w.u(34), Color::White(),
           TextAlign::Right);
  // The two numbers and the arrow touch edge to edge: 205 to 295, 295 to 345 and 345 to 435 px.
  // The caption ends before them at 174.
  ci->currentOrders = Label(conf, "currentOrders", w.u(250, 40), w.u(90, 56), "", w.u(38), Color::White());
  Label(conf, "arrow", w.u(320, 40), w.u(50, 56), ">", w.u(38), Color::White());
  ci->levelupOrders = Label(conf, "levelupOrders", w.u(390, 40), w.u(90, 56), "", w.u(38), kGreen);
  ci->upgradeConfirm = MakeButton(conf, "upgradeConfirm", w.u(-180, -150), w.u(300, 110), "button", kGreen);
  KeyLabel(ci->upgradeConfirm->gameObject(), "label", {}, w.u(280, 100), "buy", w.u(40));
  ci->upgradeClose = MakeButton(conf, "upgradeClose", w.u(180, -150), w.u(300, 110), "button", kRed);
  KeyLabel(ci->upgradeClose->gameObject(), "label", {}, w.u(280, 100), "cancel", w.u(40));
  // The panel covers what was made before it, while the close button is made later and stays above
  // it, within reach.
  conf->SetActive(false);
  ci->confirmation = conf;
  // The first-time guide: four notes, each pressed to go on, then the free level.
  const char* keys[] = {"customerhelp1", "customerhelp2", "customerhelp3", "customerhelp4"};
  // Pointers to the window's own fields let one loop build the four notes. Keys and fields must
  // stay in the same order, since the index pairs them.
  Ref<Button>* helps[] = {&ci->help1, &ci->help2, &ci->help3, &ci->help4};
  for (int i = 0; i < 4; ++i) {
    // The notes lie on one another at the same spot, all hidden, so they are meant to be shown in
    // turn.
    Button* b = MakeButton(fr, "help" + std::to_string(i + 1), w.u(0, 120), w.u(860, 420), "tutorial_frame",
                           Color(0.99f, 0.96f, 0.86f, 1));
    KeyLabel(b->gameObject(), "text", {}, w.u(800, 380), keys[i], w.u(38), kInk);
    b->gameObject()->SetActive(false);
    *helps[i] = b;
  }
  // Same place and size as the upgrade button, and made later, so while shown it covers that
  // button and takes its presses.
  Button* free = MakeButton(fr, "help4_levelup", w.u(0, -380), w.u(460, 120), "button", kGreen);
  KeyLabel(free->gameObject(), "label", {}, w.u(440, 100), "levelupfree", w.u(40));
  GameObject* hand = Picture(free->gameObject(), "hand", w.u(120, -40), w.u(110, 110), "tutorial_hand",
                             Color::White())->gameObject();
  // The distance goes through w.u as well, because the hand moves in the frame's units and not in
  // pixels.
  hand->AddComponent<HandAnimation>()->distance = w.u(40);
  free->gameObject()->SetActive(false);
  ci->help4_levelup = free;
  // These two carry plain text instead of a text key and are left active by the builder.
  ci->addLvl = MakeButton(fr, "addLvl", w.u(-250, -560), w.u(300, 80), "", Color(0.3f, 0.3f, 0.4f, 1), "addLvl",
                          w.u(32));
  ci->addPlates = MakeButton(fr, "addPlates", w.u(250, -560), w.u(300, 80), "", Color(0.3f, 0.3f, 0.4f, 1),
                             "addPlates", w.u(32));
  ci->close = CloseButton(w, 420, 650);
  ci->back = w.background;
  UseWindowUnits(w);
  return ci;
}

// ------------------------------------------------------------ the screen

namespace {
// Builds the visible band, the row that holds the cards, and the card template, and gives the
// board the last two.
void BuildRow(BoardScreen& s, GameField& f) {
  GameObject* root = s.core.root;
  // The band starts at the screen's left edge. Its width is divided by the scale so that it still
  // spans the screen: at a width of 1080 it is about 1636 units, and 1636 * 0.66 gives 1080 again.
  GameObject* view = Picture(root, "Customers", {-Screen::width / 2.0f, kRowY, 0},
                             {Screen::width / kRowScale, kRowHeight, 0}, "", Color(1, 1, 1, 0), true)
                         ->gameObject();
  Pivot(view, 0, 0.5f);
  view->localScale = {kRowScale, kRowScale, 1};
  // The row starts with no width at the band's left edge and, with its left pivot, grows to the
  // right.
  GameObject* row = Rect(view, "Row", {}, {0, CustomerSlot::kHeight, 0});
  Pivot(row, 0, 0.5f);
  // The row's first child is no card: the delivery rush's place.
  GameObject* rush = Rect(row, "deliveryRushPlayContainer", {}, {160, CustomerSlot::kHeight, 0});
  rush->SetActive(false);
  // Right after the board in sibling order: the row is drawn over the board but under what follows
  // it. Without a "Board" child it stays last.
  if (GameObject* board = root->FindChild("Board")) view->SetSiblingIndex(board->GetSiblingIndex() + 1);
  f.customersArea = row;
  // The card goes among the templates, or on the root where there are none.
  f.customerSlot = BuildCustomerSlot(s.core.templates ? s.core.templates : root)->gameObject();
}

// The three words share one place above the centre and start hidden. Their index in vowels follows
// the keys: 0 is wow1, 2 is wow3.
void BuildWows(GameObject* root, GameField& f) {
  const char* keys[] = {"wow1", "wow2", "wow3"};
  for (int i = 0; i < 3; ++i) {
    Text* t = KeyLabel(root, "Wow" + std::to_string(i + 1), {0, 330, 0}, {900, 160, 0}, keys[i], 110, kGold);
    // Lets presses reach the board while a word is on show.
    t->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    t->gameObject()->SetActive(false);
    f.vowels.emplace_back(t->gameObject());
  }
}

// Makes empty, hidden objects at the root's origin. No reference to them is kept here, so a
// changed name would lose them for code that looks them up by name.
void BuildMarkers(GameObject* root) {
  for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h", "shelf1", "shelf2", "map1", "map2", "inv1", "inv2"})
    Rect(root, name, {}, {10, 10, 0})->SetActive(false);
}

void BuildCollectablesButton(GameField& f) {
  // A board without a bottom bar gets no such button, and its collectables field is left as it
  // was.
  if (!f.bottomUI) return;
  Button* b = MakeButton(f.bottomUI.get(), "collectables", {-480, 0, 0}, {100, 84, 0}, "icon_characters", kBarButton);
  f.collectables = b->gameObject();
  b->gameObject()->SetActive(false);
}

// Hands the screen's answers to its board and the bar buttons their windows.
void Wire(BoardScreen& s, Customers* customers, Shop* shop, Characters* characters, CustomerInfo* info) {
  // Both receivers are optional. The shop goes to both: the links update its daily deal, the bar
  // buttons hold it as one of their windows.
  if (s.links) {
    s.links->customers = customers;
    s.links->shop = shop;
    s.links->customerInfo = info;
  }
  if (s.buttons) {
    s.buttons->shop = shop;
    s.buttons->characters = characters;
  }
}
}  // namespace

// Adds the customers' part to a board screen that is already built: it needs the root, the field
// and the "Storage" and "MessageBox" windows in place, since the new windows are sorted in by
// those names. A screen that failed to build is left untouched.
void BuildCustomersScreen(BoardScreen& s) {
  if (!s.ok()) return;
  GameField& f = *s.field;
  GameObject* root = s.core.root;
  BuildRow(s, f);
  BuildWows(root, f);
  BuildMarkers(root);
  BuildCollectablesButton(f);
  Tutorial* tutorial = BuildTutorial(root);
  Shop* shop = BuildShop(root);
  Characters* characters = BuildCharacters(root);
  CustomerInfo* info = BuildCustomerInfo(root);
  // Open windows above the game, the message box above them all.
  PlaceBefore(tutorial->gameObject(), "Storage");
  // Each window is put directly before the message box, so the loop's order is kept: shop,
  // characters, info, message box. The casts give the list the single type it needs.
  for (Component* w : {static_cast<Component*>(shop), static_cast<Component*>(characters),
                       static_cast<Component*>(info)})
    PlaceBefore(w->gameObject(), "MessageBox");
  f.tutorialWindow = tutorial->gameObject();
  // The customers and the tutorial steps are components on the root itself, unlike the windows,
  // which have objects of their own.
  auto* customers = root->AddComponent<Customers>();
  customers->board = &f;
  auto* steps = root->AddComponent<BoardTutorial>();
  steps->board = &f;
  shop->board = &f;
  characters->board = &f;
  info->board = &f;
  // Comes last because it hands out pointers to parts that must all exist by then.
  Wire(s, customers, shop, characters, info);
}

}  // namespace mc
