// The isometric world layer: objects standing on a ground of tiles, with a
// ground position (x, y in tiles) and a height (z), a footprint, the
// projection between the ground and the flat scene, the order in which they
// are drawn, and the camera that looks at them.
//
// Flat scene coordinates are world units, y up. With t the tile size and
// s = 0.49858162 the slope of the isometric ground (tan 26.5 degrees):
//   flat.x = (x - y) * t
//   flat.y = -(x + y) * t * s + z * tileHeight
// so +x runs down to the right, +y down to the left, and the height lifts
// straight up. A picture of `pixelsPerUnit` pixels per world unit is drawn at
// its natural size when the camera's orthographic size makes one world unit
// that many screen pixels.
//
// Each IsoObject keeps its GameObject's local position at the flat point of
// its ground position, so GameObject::position() is the object's flat point
// (what a camera glides to).
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/vec.h"

namespace mc {

class IsoWorld;

inline constexpr float kIsoSlope = 0.49858162f;  // tan(26.5 degrees)
inline constexpr float kIsoAngle = 26.5f;

struct IsoProjection {
  float tileSize = 1;    // world units a ground step moves sideways
  float tileHeight = 1;  // world units one unit of height lifts
  Vec3 ToFlat(Vec3 iso) const;
  // The ground point at `height` seen at a flat point.
  Vec3 ToIso(Vec3 flat, float height = 0) const;
};

// An object's placement in the world.
class IsoObject : public ComponentOf<IsoObject> {
 public:
  // Ground position of the footprint's corner with the smallest coordinates, and height.
  Vec3 position() const { return position_; }
  void SetPosition(Vec3 iso);
  // Footprint extent (x, y) and height (z), in tiles.
  Vec3 size{1, 1, 1};
  // Set once the loader has placed the object (walls wait for it).
  bool placed = true;
  // The box that orders drawing, when it differs from the footprint (a wall
  // stands on one edge of its footprint); zero means the footprint.
  Vec3 sortSize;

  IsoWorld* world() const;
  // The flat point of the ground position, relative to the world's object.
  Vec3 flatPosition() const;
  // Moves the GameObject to the flat point of the ground position.
  void SyncTransform();
  void Awake() override { SyncTransform(); }

 private:
  Vec3 position_;
};

// A picture standing on its object's footprint: the picture's bottom edge on
// the footprint's nearest corner, centred on the footprint, moved by `offset`
// (pixels of the picture, y up).
class IsoSprite : public ComponentOf<IsoSprite> {
 public:
  std::string sprite;
  Color color = Color::White();
  Vec3 offset;
  bool flipX = false;
  // Drawn flat on the ground under everything that stands (rugs, road marks).
  bool onGround = false;
};

// A mesh in flat scene coordinates relative to its object's flat point,
// textured with a picture and drawn by a named shader. The window knows the
// shaders of this game ("Vesperin/TileWall").
class IsoMesh : public ComponentOf<IsoMesh> {
 public:
  std::vector<Vec3> vertices;
  std::vector<Vec3> uv;  // x, y texture coordinates per vertex
  std::vector<int> triangles;
  std::string texture;   // picture name
  std::string shader;
  std::map<std::string, std::vector<float>> parameters;
  // Axis-aligned bounds of the vertices (x, y of the lower-left, then the extent).
  Vec3 boundsMin, boundsMax;
  void RecalculateBounds();
  void Clear();
  bool empty() const { return vertices.empty(); }
};

// The camera of a world: its object's local position is the flat point it
// looks at (depth in z), `orthographicSize` half the visible height in world
// units. `pixelWidth` and `pixelHeight` are the screen it fills.
class IsoCamera : public ComponentOf<IsoCamera> {
 public:
  float orthographicSize = 5;
  int pixelWidth = 1080, pixelHeight = 1920;
  // Screen pixels per world unit (0 for an empty screen).
  float PixelsPerUnit() const;
  Vec3 WorldToScreenPoint(Vec3 flat) const;
  // The flat point under a screen point (origin bottom left, y up).
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
};

// What the developer overlay draws over the world: the walkable grid, its
// blocked cells, the last path found and marked cells, in ground units.
struct IsoOverlay {
  bool enabled = false;
  int columns = 0, rows = 0;
  float cellSize = 1;                // ground units per cell side
  std::vector<std::uint8_t> blocked;  // columns * rows, 1 = blocked, row-major (x + y * columns)
  std::vector<Vec3> path;            // ground points of the last path, in order
  std::vector<Vec3> marks;           // ground points of picked cells
  std::string caption;               // a line of text drawn at the top of the screen
};

// The floor: one picture a tile, chosen from `sprites` by the tile's index.
struct IsoFloor {
  int sizeX = 0, sizeY = 0;
  std::vector<std::string> sprites;
  std::vector<std::uint8_t> tiles;  // sizeX * sizeY indices into sprites (x + y * sizeX); empty: all 0
  const std::string* SpriteAt(int x, int y) const;
};

// The root of a location: the projection, the floor, the camera and the
// objects below it.
class IsoWorld : public ComponentOf<IsoWorld> {
 public:
  IsoProjection projection;
  float pixelsPerUnit = 100;
  IsoFloor floor;
  Color background{0.08f, 0.09f, 0.12f, 1};
  Ref<IsoCamera> camera;
  IsoOverlay overlay;
  // Drawn at all (the location hides while the board covers it).
  bool visible = true;

  Vec3 ToFlat(Vec3 iso) const { return projection.ToFlat(iso); }
  Vec3 ToIso(Vec3 flat, float height = 0) const { return projection.ToIso(flat, height); }
  // Pixels of a picture per tile along the ground (pixelsPerUnit * tileSize).
  float PixelsPerTile() const { return pixelsPerUnit * projection.tileSize; }

  // Every placed object below the world in drawing order, back to front
  // (only active ones with `activeOnly`).
  std::vector<IsoObject*> SortedObjects(bool activeOnly = true) const;
  // The world an object belongs to: its nearest ancestor's, else the first
  // world of its scene, else none.
  static IsoWorld* Of(const GameObject* obj);
  // The first world of any loaded scene.
  static IsoWorld* Any();

  void Awake() override;
  void OnDestroy() override;
};

// Back-to-front order of footprints: a box lies behind another when it is
// entirely on the far side of it along x or y, or below it; boxes that
// overlap compare their centres (x + y, then height). Stable for ties.
struct IsoBox {
  Vec3 min, max;  // ground corners (x, y, z)
};
std::vector<int> IsoDrawOrder(const std::vector<IsoBox>& boxes);

}  // namespace mc
