// The walkable grid of a location and the path requests on it.
#include "game/world/navigation.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/iso/iso_world.h"
#include "game/world/interactive_object.h"

namespace mc {

// ------------------------------------------------------------ data

NavigationData::NavigationData(int sizeX, int sizeY, int divider, bool defaultWalkable,
                               std::optional<std::vector<std::uint8_t>> gridArray, const std::string& where)
    : _sizeX(std::max(0, sizeX)), _sizeY(std::max(0, sizeY)), _defaultWalkable(defaultWalkable) {
  // Clamped before width() and height() are first used, since the byte count below depends on it:
  // 4 x 3 tiles with a divider of 8 become 20 x 15 cells, not 32 x 24.
  _divider = std::clamp(divider, MIN_TILE_DIVIDER, MAX_TILE_DIVIDER);
  if (_divider != divider)
    Log::Warn(where + ": divider " + std::to_string(divider) + " is outside " + std::to_string(MIN_TILE_DIVIDER) +
              ".." + std::to_string(MAX_TILE_DIVIDER) + "; using " + std::to_string(_divider));
  if (sizeX < 0 || sizeY < 0) Log::Warn(where + ": negative grid size; using 0");
  if (gridArray) {
    const std::size_t need = static_cast<std::size_t>(width()) * static_cast<std::size_t>(height());
    if (gridArray->size() < need) {
      Log::Warn(where + ": " + std::to_string(gridArray->size()) + " cell bytes for a grid of " +
                std::to_string(need) + "; the missing cells are " + (defaultWalkable ? "walkable" : "blocked"));
      // Only a short array is changed. A longer one keeps its extra bytes, which are not read
      // because cell indices stay below W * H.
      gridArray->resize(need, defaultWalkable ? 1 : 0);
    }
    _gridArray = std::move(gridArray);
  }
}

// Does its work once. A grid without cells leaves _nodesBuilt false, which is how grid(), Node()
// and hasNodes() report that there is nothing to search.
void NavigationData::EnsureNodes() {
  if (_nodesBuilt) return;
  const int w = width(), h = height();
  if (w <= 0 || h <= 0) return;
  _toArray.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t i = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * w;
      // Only the byte value 1 means walkable; a 2 blocks the cell just as 0 does.
      const bool walkable = _gridArray ? (i < _gridArray->size() && (*_gridArray)[i] == 1) : _defaultWalkable;
      _toArray[i] = PathNodeData(x, y, walkable);
    }
  _nodesBuilt = true;
}

const std::vector<PathNodeData>* NavigationData::grid() {
  EnsureNodes();
  return _nodesBuilt ? &_toArray : nullptr;
}

// The pointer leads into the shared node array, so it shows later changes to the cell, temporary
// obstacles included. Copy the node to keep its present state.
const PathNodeData* NavigationData::Node(int x, int y) {
  EnsureNodes();
  if (!_nodesBuilt || x < 0 || y < 0 || x >= width() || y >= height()) return nullptr;
  return &_toArray[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * width()];
}

// The loops follow this data's own size, not that of the argument. Slots beyond the grid are
// ignored, and cells the argument does not reach count as empty slots. Coordinates come from the
// slot's place in the array; those stored in the given node are not used.
void NavigationData::SetGrid(const PathNodeArray& nodes) {
  const int w = width(), h = height();
  _gridArray = std::vector<std::uint8_t>(static_cast<std::size_t>(std::max(0, w)) * std::max(0, h),
                                         _defaultWalkable ? 1 : 0);
  _toArray.assign(static_cast<std::size_t>(std::max(0, w)) * std::max(0, h), PathNodeData());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t i = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * w;
      bool walkable = _defaultWalkable;
      const std::optional<PathNodeData>* given =
          x < nodes.width && y < nodes.height
              ? &nodes.nodes[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * nodes.width]
              : nullptr;
      if (given && *given) {
        walkable = (*given)->IsWalkable();
      } else {
        Log::Error("Node in (" + std::to_string(x) + "," + std::to_string(y) + ") is null");
      }
      (*_gridArray)[i] = walkable ? 1 : 0;
      _toArray[i] = PathNodeData(x, y, walkable);
    }
  _nodesBuilt = w > 0 && h > 0;
  // The search grid is rebuilt from the new nodes, so an existing finder sees them.
  walkBuilt_ = false;
}

// The byte is the lasting value. Nodes and search grid are updated only if they already exist;
// otherwise they pick up the new byte when they are built.
void NavigationData::SetData(int x, int y, bool walkable) {
  const int w = width(), h = height();
  if (x < 0 || y < 0 || x >= w || y >= h) return;
  if (!_gridArray)
    _gridArray = std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h, _defaultWalkable ? 1 : 0);
  (*_gridArray)[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * w] = walkable ? 1 : 0;
  if (_nodesBuilt) _toArray[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * w]._walkable = walkable;
  if (walkBuilt_) walk_.Set(x, y, walkable);
}

// Changes the node and the search grid but leaves the bytes as they are, so gridArray() does not
// show temporary obstacles. There is no range check here: the cell must lie inside the grid, as
// MarkObstacles makes sure.
void NavigationData::SetNodeWalkable(int x, int y, bool walkable) {
  EnsureNodes();
  if (!_nodesBuilt) return;
  _toArray[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * width()]._walkable = walkable;
  if (walkBuilt_) walk_.Set(x, y, walkable);
}

bool NavigationData::IsWalkable(int x, int y) const {
  const int w = width(), h = height();
  if (x < 0 || y < 0 || x >= w || y >= h) return false;
  const std::size_t i = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * w;
  // The nodes come before the bytes because temporary obstacles are written only to the nodes.
  // Being const, this method cannot build them and falls back to the bytes, then to the default.
  if (_nodesBuilt) return _toArray[i].IsWalkable();
  if (_gridArray) return i < _gridArray->size() && (*_gridArray)[i] == 1;
  return _defaultWalkable;
}

// Built in full on the first request and again after SetGrid. In between, SetData and
// SetNodeWalkable change single cells in place, which keeps a search from copying the whole grid
// each time.
const nav::WalkGrid& NavigationData::walkGrid() {
  if (!walkBuilt_) {
    EnsureNodes();
    walk_.Resize(width(), height(), false);
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x) walk_.Set(x, y, IsWalkable(x, y));
    walkBuilt_ = true;
  }
  return walk_;
}

std::size_t NavigationData::MemoryBytes() const {
  return sizeof(*this) + (_gridArray ? _gridArray->capacity() : 0) + _toArray.capacity() * sizeof(PathNodeData) +
         walk_.MemoryBytes();
}

// ------------------------------------------------------------ finder

AStarPathFinder::AStarPathFinder(NavigationData* inGrid) : data_(inGrid) {
  // Calling grid() also builds the nodes, so Search can rely on them. Data with no cells is
  // refused in the same way as a null pointer.
  if (!inGrid || !inGrid->grid()) throw std::invalid_argument("inGrid");
}

std::optional<PathNodes> AStarPathFinder::Search(CellPos startPoint, CellPos endPoint) {
  const nav::WalkGrid& g = data_->walkGrid();
  if (!finder_.Search(g, {startPoint.x, startPoint.y}, {endPoint.x, endPoint.y}, last_)) return std::nullopt;
  PathNodes path;
  // The nodes are copied, so the returned path does not change when the obstacles are cleared
  // afterwards.
  for (const nav::GridPoint& c : last_.cells) path.push_back(*data_->Node(c.x, c.y));
  return path;
}

// ------------------------------------------------------------ component

Vec3 NavigationComponent::GetIsoPosition(CellPos cell) const {
  // Divided as floats to keep the fraction: cell 7 with a divider of 4 starts at 1.75.
  const float d = static_cast<float>(divider());
  return {static_cast<float>(cell.x) / d, static_cast<float>(cell.y) / d, 0};
}

CellPos NavigationComponent::GetNodePosition(Vec3 ground) const {
  const float d = static_cast<float>(divider());
  // Far outside positions must not overflow the cell's int.
  auto cell = [d](float v) {
    // Rounds down rather than towards zero: with a divider of 4, -0.1 gives cell -1, outside the
    // grid, where truncation would give cell 0. A value that is not finite also becomes -1.
    const float c = std::floor(v * d);
    if (!std::isfinite(c)) return -1;
    return static_cast<int>(std::clamp(c, -1.0e9f, 1.0e9f));
  };
  return {cell(ground.x), cell(ground.y)};
}

bool NavigationComponent::PositionInGrid(CellPos c) const {
  // False for every cell until the nodes are built, so callers must build them first.
  if (!_data || !_data->hasNodes()) return false;
  return c.x >= 0 && c.y >= 0 && c.x < _data->width() && c.y < _data->height();
}

// Corner and extent are rounded separately. With a divider of 4, x = 1.3 and width = 0.5 give
// first column 5 and extent 2, which MarkObstacles walks as columns 5 to 7.
CellRect NavigationComponent::GetNavigationRect(GroundRect r) const {
  const float d = static_cast<float>(divider());
  auto whole = [](float v) { return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1.0e9f, 1.0e9f)) : 0; };
  return {whole(std::floor(r.x * d)), whole(std::floor(r.y * d)), whole(std::ceil(r.width * d)),
          whole(std::ceil(r.height * d))};
}

void NavigationComponent::SetNavigationData(std::shared_ptr<NavigationData> value) {
  _data = std::move(value);
  // A finder made for the old data would search a grid that is gone.
  _pathFinder.reset();
  // These cells are indices into the old grid and would mean other places in the new one.
  lastPath_.clear();
}

void NavigationComponent::MarkObstacles(const std::vector<GroundRect>* rects, std::vector<Marked>& marked) {
  marked.clear();
  if (!rects || !_data) return;
  for (const GroundRect& r : *rects) {
    const CellRect c = GetNavigationRect(r);
    // Both the first and the last-plus-extent rows and columns are covered.
    for (int x = c.x; x <= c.x + c.width; ++x)
      for (int y = c.y; y <= c.y + c.height; ++y) {
        // Only cells that were walkable are blocked and listed. A cell under two rectangles is
        // therefore listed once, and a cell blocked by the location itself is not listed, so
        // ClearObstacles will not open it.
        if (!PositionInGrid({x, y}) || !_data->IsWalkable(x, y)) continue;
        _data->SetNodeWalkable(x, y, false);
        marked.push_back({x, y});
      }
  }
}

// Setting every listed cell to walkable restores the earlier state only because MarkObstacles
// lists no others. It must run before the next MarkObstacles, which empties the list.
void NavigationComponent::ClearObstacles(const std::vector<Marked>& marked) {
  for (const Marked& m : marked) _data->SetNodeWalkable(m.x, m.y, true);
}

std::optional<PathNodes> NavigationComponent::GetPath(Vec3 from, Vec3 to, const std::vector<GroundRect>* tempObstacles) {
  if (!_data) return std::nullopt;
  const CellPos a = GetNodePosition(from), b = GetNodePosition(to);
  // Must come before MarkObstacles: without nodes PositionInGrid rejects every cell and the
  // obstacles would be skipped without notice.
  _data->EnsureNodes();
  MarkObstacles(tempObstacles, marked_);
  std::optional<PathNodes> result;
  // Made on the first request. The hasNodes test keeps an empty grid from reaching the
  // constructor, which would throw.
  if (!_pathFinder && _data->hasNodes()) _pathFinder = std::make_unique<AStarPathFinder>(_data.get());
  if (_pathFinder && PositionInGrid(a) && PositionInGrid(b)) {
    result = _pathFinder->Search(a, b);
    if (result) lastPath_ = _pathFinder->lastPath();
  }
  // Nothing returns between the marking and this line, so the cells are opened again even when an
  // end lies outside the grid or no path exists. A new early return in between would leave them
  // blocked.
  ClearObstacles(marked_);
  return result;
}

std::vector<PathNodeData> NavigationComponent::GetFreeNodesInAndNearRect(GroundRect area,
                                                                        const std::vector<GroundRect>* tempObstacles) {
  std::vector<PathNodeData> out;
  // The call to grid() also builds the nodes, which MarkObstacles needs.
  if (!_data || !_data->grid()) return out;
  MarkObstacles(tempObstacles, marked_);
  const int w = _data->width(), h = _data->height();
  const CellRect c = GetNavigationRect(area);
  auto take = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    const PathNodeData* n = _data->Node(x, y);
    if (n && n->IsWalkable()) out.push_back(*n);
  };
  // The rectangle grown by one cell (clamped), column by column.
  const int x0 = std::max(0, c.x - 1), x1 = std::min(w - 1, c.x + c.width + 1);
  // With a divider of 2, an area at y = 1 of height 1 has first row 2 and extent 2, so rows 1 to 5
  // are tried: the inclusive rows 2 to 4 and one more on each side.
  const int y0 = std::max(0, c.y - 1), y1 = std::min(h - 1, c.y + c.height + 1);
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y) take(x, y);
  // The wider ring is tried only if nothing nearer is free. For the area above it uses rows 0 and
  // 6; parts outside the grid are dropped by take.
  if (out.empty()) {
    // Only the border of the rectangle grown by MAX_OBJECT_OFFSET.
    const int bx0 = c.x - MAX_OBJECT_OFFSET, bx1 = c.x + c.width + MAX_OBJECT_OFFSET;
    const int by0 = c.y - MAX_OBJECT_OFFSET, by1 = c.y + c.height + MAX_OBJECT_OFFSET;
    for (int x = bx0; x <= bx1; ++x) {
      take(x, by0);
      if (by1 != by0) take(x, by1);
    }
    // Starts and ends one row inside, because the corners were already taken with the top and
    // bottom rows and would be listed twice.
    for (int y = by0 + 1; y < by1; ++y) {
      take(bx0, y);
      if (bx1 != bx0) take(bx1, y);
    }
  }
  ClearObstacles(marked_);
  return out;
}

const std::vector<nav::GridPoint>& NavigationComponent::lastPath() const { return lastPath_; }

// Prefers the scene of the given object, reached through its topmost parent, then takes the first
// match among the loaded scenes. Returns null if none has a navigation or no engine is running, so
// callers must check.
NavigationComponent* NavigationComponent::Find(const GameObject* near) {
  auto inScene = [](Scene* s) -> NavigationComponent* {
    if (!s) return nullptr;
    for (auto& r : s->roots)
      if (auto* n = r->GetComponentInChildren<NavigationComponent>(true)) return n;
    return nullptr;
  };
  if (near) {
    const GameObject* root = near;
    while (root->parent()) root = root->parent();
    if (auto* n = inScene(root->scene())) return n;
  }
  Engine* e = Engine::CurrentOrNull();
  if (!e) return nullptr;
  for (Scene* s : e->scenes().loadedScenes())
    if (auto* n = inScene(s)) return n;
  return nullptr;
}

// ------------------------------------------------------------ util

GroundRect NavigationUtil::GetObstacle(const IsoObject& view) {
  // Since cell rectangles are walked inclusively, a 1 x 1 object at (2, 3) with a divider of 2
  // blocks columns 4 to 6 and rows 6 to 8.
  const Vec3 p = view.position();
  return {p.x, p.y, view.size.x, view.size.y};
}

std::vector<GroundRect> NavigationUtil::GetCharacterObstacles(
    const std::vector<InteractiveObjectComponent*>& characters,
    const std::vector<InteractiveObjectComponent*>& ignoreCharacters) {
  std::vector<GroundRect> out;
  for (InteractiveObjectComponent* c : characters) {
    if (!c || !c->gameObject() || !c->gameObject()->activeInHierarchy()) continue;
    // A character about to walk belongs in the ignore list, or its own footprint would block the
    // cells it starts from.
    if (std::find(ignoreCharacters.begin(), ignoreCharacters.end(), c) != ignoreCharacters.end()) continue;
    if (IsoObject* iso = c->isoObject.get()) out.push_back(GetObstacle(*iso));
  }
  return out;
}

Vec3 NavigationUtil::GetViewPosition(const IsoObject& view) { return GetViewPosition(view, view.position()); }

// Gives the centre of the footprint as if the object stood at `position`, so a place can be tested
// without moving the object; z is passed through.
Vec3 NavigationUtil::GetViewPosition(const IsoObject& view, Vec3 position) {
  return {position.x + view.size.x / 2, position.y + view.size.y / 2, position.z};
}

Vec3 NavigationUtil::GetPositionByNode(const NavigationComponent& navigation, const PathNodeData& node,
                                       const IsoObject& view) {
  const float d = static_cast<float>(navigation.divider());
  // Half a cell leads to the node's centre, and half the size leads back to the object's corner.
  // With a divider of 4, node x = 6 and size 1 give 1.625 - 0.5 = 1.125.
  return {(static_cast<float>(node.x()) + 0.5f) / d - view.size.x / 2,
          (static_cast<float>(node.y()) + 0.5f) / d - view.size.y / 2, 0};
}

}  // namespace mc
