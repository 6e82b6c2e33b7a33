// Builder blocks of the board screen.
#include "game/board/screen/screen_widgets.h"

#include <filesystem>
#include <system_error>

#include "engine/core/input.h"

namespace mc::widgets {

namespace {
// Builds the objects of the board screen in layers: Rect makes a sized object under a parent,
// Picture and Label put an image or a text on it, and MakeButton and MakeWindow combine those.
// Sprite names are checked against one art folder shared by the whole program. The check happens
// when a picture is built, so a folder set later does not change pictures that already exist.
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
  if (sprite.empty() || ArtFolder().empty()) return false;
  std::error_code ec;
  // The error code overload makes a file system error count as missing art instead of throwing.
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
  // A sprite without a file is left unset, and the picture still shows its tint.
  if (HasArt(sprite)) img->sprite = sprite;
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

Button* MakeButton(GameObject* parent, const std::string& name, Vec3 pos, Vec3 size,
                   const std::string& sprite, Color tint, const std::string& caption,
                   float fontSize) {
  Image* img = Picture(parent, name, pos, size, sprite, tint, true);
  auto* b = img->gameObject()->AddComponent<Button>();
  // CaptionOf finds the text by the name "label", so the two must agree. A button made with an
  // empty caption has no such child, and CaptionOf returns null for it.
  if (!caption.empty()) Label(img->gameObject(), "label", {}, size, caption, fontSize);
  return b;
}

Text* CaptionOf(Button* b) {
  if (!b) return nullptr;
  GameObject* l = b->gameObject()->FindChild("label");
  return l ? l->GetComponent<Text>() : nullptr;
}

Window MakeWindow(GameObject* parent, const std::string& name, float scaleFactor, Vec3 framePx,
                  Color frameTint, const std::string& frameSprite) {
  Window w;
  // Turns frame pixels into units: at a scale factor of 1, a frame 520 pixels wide becomes 200.
  w.k = 2.6f * scaleFactor;
  // Windows sit at the centre of the screen whatever their parent is.
  w.root = Rect(parent, name, {}, {Screen::width, Screen::height, 0});
  w.root->SetPosition({Screen::width / 2.0f, Screen::height / 2.0f, 0});
  w.root->AddComponent<CanvasGroup>();
  // The full-screen dim takes raycasts, so presses beside the frame land on it and not on the
  // board underneath.
  Image* dim = Picture(w.root, "background", {}, {Screen::width, Screen::height, 0}, "",
                       Color(0, 0, 0, 0.6f), true);
  w.background = dim->gameObject()->AddComponent<Button>();
  w.frame = Picture(w.root, "frame", {}, {framePx.x / w.k, framePx.y / w.k, 0}, frameSprite,
                    frameTint, true)->gameObject();
  w.anim = w.root->AddComponent<WindowAnimation>();
  // The frame and the scale factor have to be set before Apply, which works with them.
  w.anim->frame = w.frame;
  w.anim->scaleFactor = scaleFactor;
  w.anim->Apply();
  // A window is built hidden; whoever asked for it shows it.
  w.root->SetActive(false);
  return w;
}

}  // namespace mc::widgets
