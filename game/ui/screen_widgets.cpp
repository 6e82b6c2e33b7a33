// Builder blocks of the board screen.
#include "game/ui/screen_widgets.h"

#include <filesystem>
#include <system_error>

#include "engine/core/input.h"
#include "game/localisation/localized_string.h"

namespace mc::widgets {

namespace {
// Builds screen objects in layers: Rect creates an object with its rectangle, Picture and Label
// each add a component to one, and MakeButton, PriceTag and MakeWindow are put together from
// those. The pointers returned let the caller go on setting fields. The art folder is one static
// string that SetArtFolder replaces and HasArt reads; it starts out empty unless MC_CONTENT_DIR is
// defined.
std::string& ArtFolder() {
#ifdef MC_CONTENT_DIR
  static std::string folder = std::string(MC_CONTENT_DIR) + "/art";
#else
  static std::string folder;
#endif
  return folder;
}
}  // namespace

void SetArtFolder(const std::string& folder) { ArtFolder() = folder; }

bool HasArt(const std::string& sprite) {
  // With no folder set, every picture counts as missing.
  if (sprite.empty() || ArtFolder().empty()) return false;
  std::error_code ec;
  // The overload with an error code returns false when the file system reports an error, where the
  // other one would throw.
  return std::filesystem::exists(std::filesystem::path(ArtFolder()) / (sprite + ".png"), ec);
}

GameObject* Rect(GameObject* parent, const std::string& name, Vec3 pos, Vec3 size) {
  GameObject* o = GameObject::Create(name, parent);
  o->localPosition = pos;
  o->AddComponent<RectTransform>()->size = size;
  return o;
}

Image* Picture(GameObject* parent, const std::string& name, Vec3 pos, Vec3 size,
               const std::string& sprite, Color tint, bool raycast) {
  GameObject* o = Rect(parent, name, pos, size);
  auto* img = o->AddComponent<Image>();
  img->sprite = sprite;
  img->color = tint;
  img->raycastTarget = raycast;
  return img;
}

Text* Label(GameObject* parent, const std::string& name, Vec3 pos, Vec3 size,
            const std::string& text, float fontSize, Color color, TextAlign align) {
  GameObject* o = Rect(parent, name, pos, size);
  auto* t = o->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->align = align;
  return t;
}

Text* KeyLabel(GameObject* parent, const std::string& name, Vec3 pos, Vec3 size, const std::string& key,
               float fontSize, Color color, TextAlign align) {
  // The raw key is the first text; the LocalizedString added next carries the key for the
  // translation.
  Text* t = Label(parent, name, pos, size, key, fontSize, color, align);
  t->gameObject()->AddComponent<LocalizedString>()->key = key;
  return t;
}

Button* MakeButton(GameObject* parent, const std::string& name, Vec3 pos, Vec3 size,
                   const std::string& sprite, Color tint, const std::string& caption,
                   float fontSize) {
  // Raycast is on so that the picture can take the presses for the button added to its object.
  Image* img = Picture(parent, name, pos, size, sprite, tint, true);
  auto* b = img->gameObject()->AddComponent<Button>();
  // CaptionOf looks the child up by this exact name. An empty caption makes no child, and
  // CaptionOf then returns null.
  if (!caption.empty()) Label(img->gameObject(), "label", {}, size, caption, fontSize);
  return b;
}

Text* PriceTag(GameObject* parent, const std::string& name, Vec3 pos, Vec3 size, const std::string& icon,
               float fontSize, Color color) {
  const float side = size.y;
  // `pos` is the strip's centre. For pos.x 0 and size 100 x 30, the left edge is -50 and the
  // icon's centre -35; after a gap of 2 the label is 68 wide, centred on 16.
  const float left = pos.x - size.x / 2;
  Picture(parent, name + "Icon", {left + side / 2, pos.y, 0}, {side, side, 0}, icon, Color::White());
  const float labelW = size.x - side - 2;
  return Label(parent, name, {left + side + 2 + labelW / 2, pos.y, 0}, {labelW, size.y, 0}, "", fontSize, color);
}

Text* CaptionOf(Button* b) {
  if (!b) return nullptr;
  GameObject* l = b->gameObject()->FindChild("label");
  return l ? l->GetComponent<Text>() : nullptr;
}

Window MakeWindow(GameObject* parent, const std::string& name, float scaleFactor, Vec3 framePx,
                  Color frameTint, const std::string& frameSprite) {
  Window w;
  // Dividing by k cancels the frame's scale when open: 1300 pixels at scaleFactor 0.5 give k = 1.3
  // and a frame of 1000 units, drawn 1300 wide again.
  w.k = 2.6f * scaleFactor;
  // Windows sit at the centre of the screen whatever their parent is.
  w.root = Rect(parent, name, {}, {Screen::width, Screen::height, 0});
  w.root->SetPosition({Screen::width / 2.0f, Screen::height / 2.0f, 0});
  w.root->AddComponent<CanvasGroup>();
  Image* dim = Picture(w.root, "background", {}, {Screen::width, Screen::height, 0}, "",
                       Color(0, 0, 0, 0.6f), true);
  w.background = dim->gameObject()->AddComponent<Button>();
  w.frame = Picture(w.root, "frame", {}, {framePx.x / w.k, framePx.y / w.k, 0}, frameSprite,
                    frameTint, true)->gameObject();
  w.anim = w.root->AddComponent<WindowAnimation>();
  w.anim->frame = w.frame;
  w.anim->scaleFactor = scaleFactor;
  // Runs once the animation has its frame and scale factor; the window is hidden only after it is
  // complete.
  w.anim->Apply();
  w.root->SetActive(false);
  return w;
}

void UseWindowUnits(const Window& w) {
  std::vector<Image*> images;
  // Finds only the pictures that exist at this moment, so ones added later keep their own units.
  w.root->GetComponentsInChildren<Image>(images);
  for (Image* img : images) img->pixelsPerUnit = w.k;
}

}  // namespace mc::widgets
