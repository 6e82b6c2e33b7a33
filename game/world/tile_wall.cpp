// Tile walls: a four-corner mesh on one edge of the footprint.
#include "game/world/tile_wall.h"

#include <algorithm>

#include "engine/ui/ui.h"

namespace mc {
namespace {
// Builds the flat mesh of a wall from its picture and its footprint. Start waits, frame by frame
// if needed, until the wall's IsoObject is placed or the shared ready flag is set, and then
// Rebuild finds the world and the footprint. The sized Rebuild lays out four corners along the
// longer side, repeats the picture along them, fills the shader parameters and sets the size used
// for sorting.
IsoWorld* WorldOf(const TileWall& wall) {
  if (wall._world) return wall._world.get();
  return IsoWorld::Of(wall.gameObject());
}
}  // namespace

Vec3 TileWall::GetSize() const {
  const IsoWorld* world = WorldOf(*this);
  if (!world) return {};
  const Vec3 px = Sprites::Size(_sprite);
  const float s = world->pixelsPerUnit * world->projection.tileSize;
  if (s <= 0) return {};
  // The third value is the picture height less the rise of its slanted edge over the full width,
  // all in tiles.
  return {px.x / s, px.y / s, px.y / s - px.x / s * kIsoSlope};
}

void TileWall::Start() {
  if (!_isoObject) _isoObject = GetComponent<IsoObject>();
  if ((_isoObject && _isoObject->placed) || _worldIsReady) {
    Rebuild();
  } else {
    StartRoutine(WaitForPlacement());
  }
}

Routine TileWall::WaitForPlacement() {
  for (;;) {
    if ((_isoObject && _isoObject->placed) || _worldIsReady) break;
    co_await NextFrame();
  }
  Rebuild();
}

void TileWall::Rebuild() {
  // The flag is static, so the first wall to get here also releases the walls still waiting in
  // WaitForPlacement.
  _worldIsReady = true;
  if (!_world) _world = IsoWorld::Of(gameObject());
  if (!_isoObject) _isoObject = GetComponent<IsoObject>();
  if (_sprite.empty() || !_world || !_isoObject) return;
  Rebuild(_isoObject->size);
}

void TileWall::Rebuild(Vec3 size) {
  IsoWorld* world = WorldOf(*this);
  if (!world || _sprite.empty()) return;
  const Vec3 pic = Sprites::Size(_sprite);
  const float w = pic.x, h = pic.y;
  const float s = world->pixelsPerUnit * world->projection.tileSize;
  if (w <= 0 || h <= 0 || s <= 0) return;
  const float L = std::max(size.x, size.y);
  const float H = GetSize().z;
  // A wall with equal sides runs along x.
  const bool forward = size.x < size.y;

  IsoMesh* mesh = GetComponent<IsoMesh>();
  if (!mesh) mesh = gameObject()->AddComponent<IsoMesh>();
  mesh->Clear();
  // Along y ("forward"): P0 (0, L, H), P1 (0, 0, H), P2 (0, L, 0), P3 (0, 0, 0);
  // along x: P0 (0, 0, H), P1 (L, 0, H), P2 (0, 0, 0), P3 (L, 0, 0).
  const Vec3 alongY[4] = {{0, L, H}, {0, 0, H}, {0, L, 0}, {0, 0, 0}};
  const Vec3 alongX[4] = {{0, 0, H}, {L, 0, H}, {0, 0, 0}, {L, 0, 0}};
  const Vec3* corners = forward ? alongY : alongX;
  for (int i = 0; i < 4; ++i) mesh->vertices.push_back(world->ToFlat(corners[i]));
  // Two triangles share the edge between corners 1 and 2; both corner tables list the upper pair
  // first, so the same indices serve either direction.
  mesh->triangles = {0, 1, 2, 3, 2, 1};
  const float k = w * kIsoSlope;
  // w / s is the picture width in tiles: a picture 2 tiles wide on a wall of length 6 repeats 3
  // times.
  const float repeats = L / (w / s);
  // k is the slant's rise in pixels, so 1 - k / h is the share of the picture height that H
  // covers.
  mesh->uv = {{0, 1 - k / h}, {repeats, 1 - k / h}, {0, 0}, {repeats, 0}};
  mesh->RecalculateBounds();
  mesh->texture = _sprite;
  mesh->shader = kShader;
  // The picture is a whole texture: its rectangle is (0, 0) to (1, 1).
  const float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
  mesh->parameters["_Fragment"] = {x1 - x0, y1 - y0, x0, y0};
  mesh->parameters["_IsForward"] = {forward ? 1.f : 0.f};
  mesh->parameters["_OffsetY"] = {(forward ? 1.f : -1.f) * k * (y1 - y0) / h};
  mesh->parameters["_IsoAngle"] = {kIsoAngle};
  const float th = world->pixelsPerUnit * world->projection.tileHeight;
  if (_holeRect.width > 0 && _holeRect.height > 0) {
    // Along the wall the hole scales with the tile size, upwards with the tile height.
    mesh->parameters["_Hole"] = {_holeRect.x * s, _holeRect.y * th, _holeRect.width * s, _holeRect.height * th};
  } else {
    mesh->parameters["_Hole"] = {0, 0, 0, 0};
  }
  // Drawing order follows the wall's plane, not its whole footprint.
  if (_isoObject) _isoObject->sortSize = forward ? Vec3{0, size.y, size.z} : Vec3{size.x, 0, size.z};
}

}  // namespace mc
