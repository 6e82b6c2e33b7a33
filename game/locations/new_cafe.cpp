// The new-cafe window.
#include "game/locations/new_cafe.h"

#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "game/board/game_field.h"
#include "game/ui/screen_util.h"
#include "game/common/links.h"
#include "game/customers/new_level_slot.h"
#include "game/services/backend.h"

namespace mc {

// Locations without a case of their own get the common three gifts and an empty key, which tells
// Show that there is nothing to mark.
std::vector<std::string> NewCafe::GiftsFor(int location, std::string* grantedKey) {
  std::string list = "chest;safe_1;unlimenergy_1";
  std::string key;
  switch (location) {
    case 1: list = "chest;basket_4;safe_1;unlimenergy_1"; key = "GrantedBasket4"; break;
    case 2: list = "chest;fishtank_4;safe_1;unlimenergy_1"; key = "GrantedFishtank4"; break;
    case 4: list = "chest;tikihut_4;safe_1;unlimenergy_1"; key = "GrantedTikihut4"; break;
    default: break;
  }
  if (grantedKey) *grantedKey = key;
  return text::Split(list, ';');
}

// Every call opens one more location, since the stored number is raised here and not when the
// reward is taken. Call it once per new cafe.
void NewCafe::Show(GameField& field) {
  board = &field;
  if (!anim) anim = GetComponent<WindowAnimation>();
  ScreenSfx("window");
  SetText(title, Localized("newcafe"));
  const int location = Backend::GetInt("Location", 0) + 1;
  Backend::SetInt("Location", location);
  Backend::SetInt("ActiveLocation", location);
  Log::Info("Location " + std::to_string(location) + " opens");
  links::customers->DeleteCollectables();
  if (anim) anim->Show(); else gameObject()->SetActive(true);
  if (container) {
    // Goes from the last child to the first because detaching shortens the list, and the lower
    // indices stay valid that way.
    for (std::size_t i = container->childCount(); i-- > 0;) {
      GameObject* old = container->GetChild(i);
      old->SetActive(false);
      GameObject::Destroy(old);
      old->SetParent(nullptr);
    }
  }
  std::string granted;
  gifts = GiftsFor(location, &granted);
  if (!granted.empty()) Backend::SetInt(granted, 1);
  // Arms GetReward for this opening.
  given_ = false;
  for (const auto& gift : gifts) {
    // Without a template or container no slots are shown, but the gifts are still handed out, as
    // GetReward reads `gifts` and not the slots.
    if (!slot || !container) break;
    GameObject* s = GameObject::Instantiate(*slot->gameObject(), container.get());
    s->localScale = Vec3::One();
    s->SetActive(true);
    auto* ns = s->GetComponent<NewLevelSlot>();
    Tile* t = field.FindTile(gift);
    if (ns) {
      ns->itemName = gift;
      if (t) ShowPicture(ns->icon.get(), PictureOf(t));
    }
    // An unknown gift keeps its slot without a picture and stays in the list.
    if (!t) Log::Warn("New cafe gift \"" + gift + "\" is not in the catalogue");
  }
  Wire(getReward, [this] { GetReward(); });
}

void NewCafe::GetReward() {
  // Once per opening: a second tap while the window closes gives nothing more.
  if (given_) return;
  // Set before the items are added, so a repeated call finds it already true.
  given_ = true;
  if (GameField* f = board.get()) {
    for (const auto& gift : gifts) f->AddItem(gift, false);
  }
  ScreenSfx("btn");
  ScreenSfx("window");
  if (anim) anim->Close(); else gameObject()->SetActive(false);
}

void NewCafe::RemapRefs(const RefRemapper& r) {
  r(slot); r(frame); r(container); r(title); r(getReward); r(anim); r(board);
}

}  // namespace mc
