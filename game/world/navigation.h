// The walkable grid of a location and the path requests on it.
//
// NavigationData is authored with the location: sizeX x sizeY tiles, each
// split into divider x divider cells, one byte a cell (1 walkable). The
// grid has W = sizeX * divider columns and H = sizeY * divider rows; the
// cell (x, y) is the byte x + y * W. The node array (one PathNodeData a
// cell) is built from the bytes when first read and shared by every search.
//
// Coordinates: a ground position p lies in the cell (floor(p.x * divider),
// floor(p.y * divider)); a cell's ground position is its corner with the
// smallest coordinates, (x / divider, y / divider). A ground rectangle covers
// the cells from (floor(x * d), floor(y * d)) over (ceil(w * d), ceil(h * d))
// and walking a cell rectangle includes both its first and its
// last-plus-extent columns and rows.
//
// The path finder always sees the current grid: the node array, the bytes
// and the finder's own tables change together, whoever changes them.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/vec.h"
#include "engine/nav/grid_path_finder.h"

namespace mc {

class IsoObject;
class InteractiveObjectComponent;
class NavigationData;

struct CellPos {
  int x = 0, y = 0;
  bool operator==(const CellPos&) const = default;
};

// A rectangle on the ground (tiles) or of cells.
struct GroundRect {
  float x = 0, y = 0, width = 0, height = 0;
};
struct CellRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const CellRect&) const = default;
};

// One cell of the grid.
class PathNodeData {
 public:
  PathNodeData() = default;
  PathNodeData(int x, int y, bool walkable) : _walkable(walkable), _x(x), _y(y) {}
  bool IsWalkable() const { return _walkable; }
  int x() const { return _x; }
  int y() const { return _y; }
  // (x, y) as a vector (z = 0).
  Vec3 position() const { return {static_cast<float>(_x), static_cast<float>(_y), 0}; }
  bool operator==(const PathNodeData&) const = default;

 private:
  friend class NavigationData;
  bool _walkable = true;
  int _x = 0, _y = 0;
};

// A path: cells from the start to the target inclusive.
using PathNodes = std::deque<PathNodeData>;

// A W x H array of nodes as handed to `SetGrid`: a slot may be empty.
struct PathNodeArray {
  int width = 0, height = 0;
  std::vector<std::optional<PathNodeData>> nodes;  // x + y * width
  PathNodeArray() = default;
  PathNodeArray(int w, int h) : width(w), height(h), nodes(static_cast<std::size_t>(w) * h) {}
  std::optional<PathNodeData>& At(int x, int y) { return nodes[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * width]; }
};

class NavigationData {
 public:
  static constexpr int MIN_TILE_DIVIDER = 1;
  static constexpr int MAX_TILE_DIVIDER = 5;

  NavigationData() = default;
  // Authored values. A divider outside 1..5 is clamped and a byte array
  // shorter than the grid reads `defaultWalkable` for the missing cells,
  // each with a log line naming `where`.
  NavigationData(int sizeX, int sizeY, int divider, bool defaultWalkable,
                 std::optional<std::vector<std::uint8_t>> gridArray, const std::string& where = "navigation");

  int sizeX() const { return _sizeX; }
  int sizeY() const { return _sizeY; }
  int divider() const { return _divider; }
  bool defaultWalkable() const { return _defaultWalkable; }
  int width() const { return _sizeX * _divider; }   // W
  int height() const { return _sizeY * _divider; }  // H
  const std::optional<std::vector<std::uint8_t>>& gridArray() const { return _gridArray; }

  // The node array, built on first read; none when the grid has no cells.
  const std::vector<PathNodeData>* grid();
  bool hasNodes() const { return _nodesBuilt; }
  // Replaces the node array: new bytes filled with defaultWalkable, each
  // given node's walkability copied ("Node in (x,y) is null" for an empty
  // slot, which takes defaultWalkable). The array must match the sizes.
  void SetGrid(const PathNodeArray& nodes);
  // Makes the bytes if absent, sets the cell's byte and its node.
  void SetData(int x, int y, bool walkable);
  // Walkability as the search sees it (outside: blocked).
  bool IsWalkable(int x, int y) const;
  const PathNodeData* Node(int x, int y);

  // The cells as the path finder reads them, always current.
  const nav::WalkGrid& walkGrid();
  // Bytes held by the bytes, the nodes and the search grid.
  std::size_t MemoryBytes() const;

 private:
  friend class NavigationComponent;
  // Temporary obstacles go through here so that nodes, bytes and the search grid agree.
  void SetNodeWalkable(int x, int y, bool walkable);
  void EnsureNodes();

  int _sizeX = 0, _sizeY = 0, _divider = 1;
  std::optional<std::vector<std::uint8_t>> _gridArray;
  bool _defaultWalkable = true;
  std::vector<PathNodeData> _toArray;  // the node array (x + y * W)
  bool _nodesBuilt = false;
  nav::WalkGrid walk_;
  bool walkBuilt_ = false;
};

// Wraps the grid path finder over a location's navigation data. It reads the
// data's current grid at every search, so a node array replaced after the
// finder was made is seen.
class AStarPathFinder {
 public:
  // Throws std::invalid_argument naming "inGrid" when there is no grid.
  explicit AStarPathFinder(NavigationData* inGrid);
  // Two cell positions; the cells of the path, or nothing.
  std::optional<PathNodes> Search(CellPos startPoint, CellPos endPoint);
  // The cells of the last search that found a path (the developer overlay).
  const std::vector<nav::GridPoint>& lastPath() const { return last_.cells; }
  const nav::PathResult& lastResult() const { return last_; }
  std::size_t MemoryBytes() const { return finder_.MemoryBytes(); }

 private:
  NavigationData* data_;
  nav::GridPathFinder finder_;
  nav::PathResult last_;
};

class NavigationComponent : public ComponentOf<NavigationComponent> {
 public:
  static constexpr int MAX_OBJECT_OFFSET = 2;

  NavigationComponent() = default;
  // A copy shares the data and makes its own finder on its first request.
  NavigationComponent(const NavigationComponent& o) : ComponentOf(o), _data(o._data) {}

  std::shared_ptr<NavigationData> _data;
  std::unique_ptr<AStarPathFinder> _pathFinder;

  // From and to are ground positions; the rectangles are blocked for this
  // search only (may be none).
  std::optional<PathNodes> GetPath(Vec3 from, Vec3 to, const std::vector<GroundRect>* tempObstacles = nullptr);
  std::vector<PathNodeData> GetFreeNodesInAndNearRect(GroundRect area,
                                                      const std::vector<GroundRect>* tempObstacles = nullptr);
  int divider() const { return _data ? _data->divider() : 1; }
  Vec3 GetIsoPosition(const PathNodeData& cell) const { return GetIsoPosition(CellPos{cell.x(), cell.y()}); }
  Vec3 GetIsoPosition(CellPos cell) const;
  CellPos GetNodePosition(Vec3 ground) const;
  bool PositionInGrid(CellPos cell) const;
  CellRect GetNavigationRect(GroundRect rect) const;
  void SetNavigationData(std::shared_ptr<NavigationData> value);

  // The cells of the last path found (for the developer overlay).
  const std::vector<nav::GridPoint>& lastPath() const;
  // The navigation of the scene an object is in (else of any loaded scene).
  static NavigationComponent* Find(const GameObject* near = nullptr);

 private:
  struct Marked { int x, y; };
  void MarkObstacles(const std::vector<GroundRect>* rects, std::vector<Marked>& marked);
  void ClearObstacles(const std::vector<Marked>& marked);
  std::vector<Marked> marked_;
  std::vector<nav::GridPoint> lastPath_;
};

// Conversions for objects standing on the grid: a footprint's corner is its
// ground position and its extent is its size.
struct NavigationUtil {
  static GroundRect GetObstacle(const IsoObject& view);
  // One rectangle for every character active in the scene, leaving out the
  // characters of `ignoreCharacters`.
  static std::vector<GroundRect> GetCharacterObstacles(
      const std::vector<InteractiveObjectComponent*>& characters,
      const std::vector<InteractiveObjectComponent*>& ignoreCharacters = {});
  static Vec3 GetViewPosition(const IsoObject& view);
  static Vec3 GetViewPosition(const IsoObject& view, Vec3 position);
  // The ground position that puts the footprint's centre on the node's centre.
  static Vec3 GetPositionByNode(const NavigationComponent& navigation, const PathNodeData& node,
                                const IsoObject& view);
};

}  // namespace mc
