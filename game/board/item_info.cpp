// Chain window.
#include "game/board/item_info.h"

#include <algorithm>

#include "game/board/game_field.h"
#include "game/ui/screen_util.h"
#include "game/services/backend.h"

namespace mc {
namespace {
// Fills and closes the chain window. Show clears both rows, then adds one entry per level of the
// chain by cloning the template slot. On reaching the item asked for, it tints that entry and lets
// FillSecondRow list what the item makes or what makes it. Both rows get their entries through
// AddEntry, so found and unknown items look alike in each.
bool Listed(const std::vector<std::string>& names, const std::string& n) {
  return std::find(names.begin(), names.end(), n) != names.end();
}
}  // namespace

void ItemInfo::ClearRow(const Ref<GameObject>& row) {
  if (!row) return;
  for (auto& c : row->children()) {
    // The template may sit inside the row; it must survive, since AddEntry clones it for every
    // entry.
    if (slot && c.get() == slot->gameObject()) continue;
    // Hidden at once so the row reads empty before the end of the frame.
    c->SetActive(false);
    GameObject::Destroy(c.get());
  }
}

// Cleared entries are inactive already, so the activeSelf test leaves them out; the template is
// skipped too.
std::vector<ItemInfoSlot*> ItemInfo::Entries(const Ref<GameObject>& row) const {
  std::vector<ItemInfoSlot*> out;
  if (!row) return out;
  for (auto& c : row->children())
    if (c->activeSelf() && c->alive())
      if (auto* s = c->GetComponent<ItemInfoSlot>(); s && (!slot || s != slot.get())) out.push_back(s);
  return out;
}

ItemInfoSlot* ItemInfo::AddEntry(const Ref<GameObject>& row, const Tile& tmpl) {
  if (!slot || !row) return nullptr;
  GameObject* o = GameObject::Instantiate(*slot->gameObject(), row.get());
  o->SetActive(true);
  auto* s = o->GetComponent<ItemInfoSlot>();
  s->itemName = tmpl.name();
  ShowPicture(s->icon.get(), PictureOf(&tmpl));
  // An item counts as found only when its stored "Found" value is exactly 1; otherwise the icon
  // gives way to the unknown mark.
  const bool found = Backend::GetInt("Found" + tmpl.name(), 0) == 1;
  SetShown(s->unknown, !found);
  if (s->icon) SetShown(s->icon->gameObject(), found);
  return s;
}

void ItemInfo::Show(GameField& field, const MergeSequence& chain, const std::string& itemName) {
  if (!anim) anim = GetComponent<WindowAnimation>();
  if (anim) {
    anim->frame = frame;
    anim->scaleFactor = kScale;
  }
  Wire(close, [this] { CloseWindow(); });
  Wire(back, [this] { CloseWindow(); });
  ScreenSfx("window");
  if (anim) anim->Show(); else gameObject()->SetActive(true);
  ClearRow(container);
  ClearRow(container1);
  SetText(title, Localized(chain.name));
  const int playerLvl = Backend::GetInt("Lvl", 0);
  int level = 0;
  for (const auto& ref : chain.tiles) {
    // Counted before the null test, so a gap keeps its number: with the second tile missing, the
    // third still shows 3.
    ++level;
    const Tile* t = ref.get();
    if (!t) continue;
    ItemInfoSlot* s = AddEntry(container, *t);
    if (!s) continue;
    SetText(s->lvl, std::to_string(level));
    if (t->name() == itemName) {
      if (s->frame) s->frame->color = kShownTint;
      FillSecondRow(field, *t, playerLvl);
    }
  }
}

void ItemInfo::FillSecondRow(GameField& field, const Tile& shown, int playerLvl) {
  std::vector<std::string> listed;
  auto add = [&](const Tile& t) {
    // Skips an item when the row holds kMaxSecondRow entries, its name is listed already, or its
    // minLvlForOrder is above the player's level.
    if (listed.size() >= kMaxSecondRow || Listed(listed, t.name()) || t.minLvlForOrder > playerLvl)
      return;
    if (ItemInfoSlot* s = AddEntry(container1, t)) {
      SetShown(s->back, false);
      listed.push_back(t.name());
    }
  };
  // A "card" or "chest" takes the "createdfrom" path even when its container has contents.
  if (!shown.container.empty() && shown.tileName != "card" && shown.tileName != "chest") {
    SetText(creates, Localized("creates"));
    for (const auto& c : shown.container)
      if (c) add(*c);
    return;
  }
  SetText(creates, Localized("createdfrom"));
  MergeSequence* own = field.FindSequenceFromTile(shown.name());
  if (!own) return;
  for (const auto& source : field.FindGenerator(own->name, true)) {
    if (source.empty()) continue;
    if (Tile* g = field.FindAnyGeneratorOfType(source)) add(*g);
  }
}

void ItemInfo::CloseWindow() {
  ScreenSfx("window");
  ScreenSfx("btn");
  if (anim) anim->Close(); else gameObject()->SetActive(false);
}

}  // namespace mc
