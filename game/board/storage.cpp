// Storage window.
#include "game/board/storage.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "game/board/game_field.h"
#include "game/ui/screen_util.h"
#include "game/services/backend.h"

namespace mc {

// Shows the stored items and moves them back to the board. They live in the backend as one string
// per board: records end in ';', their fields are split by ',' and begin with cell x, cell y and
// item name. Show sets the board and calls Rebuild, which makes one slot per place and wires its
// buttons to PlaceBack and BuyPlace. Both read the backend again when pressed, so the slots are
// only a view of it.
int Storage::Places(int extra) { return std::clamp(kFreePlaces + extra, kFreePlaces, kMaxPlaces); }
// The first extra place costs 25 gems, the second 35, the sixth 75.
int Storage::PlacePrice(int extra) { return 25 + 10 * extra; }
// The division drops the remainder, so the frame grows by 100 for every four places: 7 places give
// 350, 8 give 450.
float Storage::FrameHeight(int places) { return 100.0f * (places / 4) + 250; }

std::string Storage::Key() const { return (board ? board->boardPrefix : "") + "Storage"; }

std::vector<std::string> Storage::Records() const {
  return text::Split(Backend::GetString(Key(), ""), ';');
}

// Leaves out the template and the slots that Rebuild has already hidden and marked for
// destruction.
std::vector<StorageSlot*> Storage::Slots() const {
  std::vector<StorageSlot*> out;
  if (!container) return out;
  for (auto& c : container->children())
    if (c->activeSelf() && c->alive())
      if (auto* s = c->GetComponent<StorageSlot>(); s && (!slot || s != slot.get())) out.push_back(s);
  return out;
}

void Storage::Show(GameField& field) {
  // Set before anything else, because Key takes its prefix from the board and would otherwise read
  // a different string.
  board = &field;
  if (!anim) anim = GetComponent<WindowAnimation>();
  Wire(close, [this] { CloseWindow(); });
  Wire(back, [this] { CloseWindow(); });
  ScreenSfx("window");
  if (anim) anim->Show(); else gameObject()->SetActive(true);
  Rebuild(field);
}

void Storage::Rebuild(GameField& field) {
  if (container)
    for (auto& c : container->children()) {
      // The template sits among the slots and must survive, as the loop below copies it.
      if (slot && c.get() == slot->gameObject()) continue;
      c->SetActive(false);
      GameObject::Destroy(c.get());
    }
  const auto records = Records();
  const int extra = Backend::GetInt(field.boardPrefix + "ExtraStorage", 0);
  const int places = Places(extra);
  if (!slot || !container) return;
  // Runs one past the places: with 5 places, slots 0 to 4 hold items and slot 5 offers the next
  // place for sale.
  for (int i = 0; i <= places; ++i) {
    GameObject* o = GameObject::Instantiate(*slot->gameObject(), container.get());
    o->SetActive(true);
    auto* s = o->GetComponent<StorageSlot>();
    s->index = i;
    if (s->buy) SetShown(s->buy->gameObject(), false);
    if (i < static_cast<int>(records.size())) {
      s->record = records[static_cast<std::size_t>(i)];
      auto fields = text::Split(s->record, ',');
      Tile* t = fields.size() >= 3 ? field.FindTile(fields[2]) : nullptr;
      if (t) ShowPicture(s->icon.get(), PictureOf(t));
      const std::string name = fields.size() >= 3 ? fields[2] : "";
      // The name is captured by value because the press comes long after this loop has ended.
      Wire(s->info, [this, name] {
        if (closing() || !board) return;
        board->ShowInfo(name);
      });
      Wire(s->place, [this, i] { PlaceBack(i); });
      continue;
    }
    if (s->icon) SetShown(s->icon->gameObject(), false);
    if (s->info) SetShown(s->info->gameObject(), false);
    // At 11 places, the maximum, the extra slot offers nothing.
    if (i == places && places <= 10 && s->buy) {
      SetText(s->price, std::to_string(PlacePrice(extra)));
      SetShown(s->buy->gameObject(), true);
      Wire(s->buy, [this] { BuyPlace(); });
    }
  }
  if (frame)
    if (auto* rt = frame->GetComponent<RectTransform>()) rt->size.y = FrameHeight(places);
}

void Storage::PlaceBack(int index) {
  // Taking out a record shifts the later ones down, so the indices wired to the slots are stale
  // once the window is closing; presses during that time are ignored.
  if (closing() || !board) return;
  GameField& f = *board;
  auto records = Records();
  if (index < 0 || index >= static_cast<int>(records.size())) return;
  auto fields = text::Split(records[static_cast<std::size_t>(index)], ',');
  // A record that is too short or names an unknown item stays in the storage, so nothing is lost.
  if (fields.size() < 3 || !f.FindTile(fields[2])) {
    Log::Warn("Storage: record '" + records[static_cast<std::size_t>(index)] + "' cannot be placed");
    return;
  }
  const int x = text::ParseInt(fields[0]).value_or(-1);
  const int y = text::ParseInt(fields[1]).value_or(-1);
  Tile* item = f.Spawn(x, y, fields[2]);
  // Leaves before the record is removed, so an item that found no cell remains stored.
  if (!item) {
    f.Message("");
    return;
  }
  // Records may lack the last two fields, which then count as 0 and empty.
  item->RestoreStored(fields.size() >= 4 ? text::ParseInt(fields[3]).value_or(0) : 0,
                      fields.size() >= 5 ? fields[4] : "", false);
  if (FieldCell* cell = f.CellOf(item)) f.Tap(cell);
  std::string rest;
  // Skips by position, not by content, so only one of two identical records goes.
  for (std::size_t i = 0; i < records.size(); ++i)
    if (static_cast<int>(i) != index) rest += records[i] + ";";
  Backend::SetString(Key(), rest);
  if (anim) anim->Close(); else gameObject()->SetActive(false);
  f.SetUpdateOrders();
  f.Save();  // out of the storage and onto the board in the same moment
}

void Storage::BuyPlace() {
  if (!board) return;
  GameField& f = *board;
  const std::string extraKey = f.boardPrefix + "ExtraStorage";
  const int extra = Backend::GetInt(extraKey, 0);
  // The same limit as for the button: 10 places can still become 11, but 11 cannot grow.
  if (Places(extra) > 10) return;
  const int price = PlacePrice(extra);
  const int gems = Backend::GetInt("Gems", 0);
  if (gems < price) return;
  Backend::SetInt(extraKey, extra + 1);
  Backend::SetInt("Gems", gems - price);
  ReportEvent("spend_hard", std::to_string(price), "storage", "");
  // Draws the new place, the raised price of the next one and the frame height that fits them.
  Rebuild(f);
  if (anim) anim->ShowOpen();
}

void Storage::CloseWindow() {
  ScreenSfx("btn");
  ScreenSfx("window");
  if (anim) anim->Close(); else gameObject()->SetActive(false);
}

}  // namespace mc
