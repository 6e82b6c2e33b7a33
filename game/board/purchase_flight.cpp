// Purchase flights.
#include "game/board/purchase_flight.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/ui/ui.h"
#include "game/board/game_field.h"
#include "game/board/tile_move.h"

namespace mc::purchase {
namespace {
bool Shows(const Ref<GameObject>& o) { return o && o->activeInHierarchy(); }
}  // namespace

Vec3 InventoryPlace(const GameField& f) {
  if (Shows(f.inventory)) return f.inventory->position();
  if (Shows(f.storage)) return f.storage->position();
  return f.gameObject()->position();
}

GameObject* Fly(GameField& f, const GameObject& picture, std::function<Vec3()> to, std::function<void()> landed) {
  GameObject* root = f.gameObject();
  GameObject* copy = GameObject::Instantiate(picture, root);
  copy->name = "PurchaseFlight";
  // A copy of a picture inside a window keeps nothing of the window: it is
  // given the size it has on the screen, at a scale of 1 under the board,
  // the scale the flight grows from.
  const Vec3 rootScale = root->lossyScale();
  const Vec3 scale = picture.lossyScale();
  if (auto* rt = copy->GetComponent<RectTransform>()) {
    if (auto* src = picture.GetComponent<RectTransform>()) {
      rt->size = {src->size.x * scale.x / std::max(rootScale.x, 1e-6f),
                  src->size.y * scale.y / std::max(rootScale.y, 1e-6f), 0};
    }
  }
  if (auto* img = copy->GetComponent<Image>()) {
    img->raycastTarget = false;
    img->pixelsPerUnit = 1;
  }
  copy->localScale = Vec3::One();
  copy->localRotation = 0;
  copy->SetPosition(picture.position());
  auto* move = copy->AddComponent<TileMove>();
  Ref<GameObject> flown(copy);
  LookRandom look(0x5075726368617365ull);  // "Purchase"
  const Vec3 first = to();
  move->Follow(std::move(to));
  move->MoveWithSwing(first, look.Range(-0.3f, 0.3f), [flown, landed = std::move(landed)] {
    if (GameObject* o = flown.get()) GameObject::Destroy(o);
    if (landed) landed();
  }, kGrowth);
  return copy;
}

GameObject* FlyToInventory(GameField& f, const GameObject& picture) {
  Ref<GameField> board(&f);
  Vec3 last = InventoryPlace(f);
  return Fly(f, picture, [board, last]() mutable {
    if (board) last = InventoryPlace(*board);
    return last;
  }, nullptr);
}

}  // namespace mc::purchase
