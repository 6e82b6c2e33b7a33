// Building blocks of the board screen's builders: rectangles, pictures,
// labels, buttons and windows, each made with its components and defaults.
//
// Pictures come from content/art by name, tinted; an empty name is a plain
// rectangle in its tint. Every name a builder gives must have its picture
// (a scenario test walks the built screens for missing ones). Sizes and
// positions are local units of the parent.
#pragma once
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "game/common/window_animation.h"

namespace mc::widgets {

// The board screen's palette.
inline constexpr Color kBarButton{0.22f, 0.3f, 0.5f, 1};
inline constexpr Color kGreen{0.35f, 0.75f, 0.35f, 1};
inline constexpr Color kBlue{0.3f, 0.5f, 0.85f, 1};
inline constexpr Color kGold{0.95f, 0.75f, 0.25f, 1};
inline constexpr Color kRed{0.8f, 0.35f, 0.35f, 1};
inline constexpr Color kDot{0.95f, 0.25f, 0.2f, 1};
inline constexpr Color kSlot{0.26f, 0.28f, 0.4f, 1};

// An object with a rectangle at `pos` (local) of `size`.
GameObject* Rect(GameObject* parent, const std::string& name, Vec3 pos, Vec3 size);
// A rectangle with the picture `sprite` in its tint ("" for the tint alone).
Image* Picture(GameObject* parent, const std::string& name, Vec3 pos, Vec3 size,
               const std::string& sprite, Color tint, bool raycast = false);
Text* Label(GameObject* parent, const std::string& name, Vec3 pos, Vec3 size,
            const std::string& text, float fontSize, Color color = Color::White(),
            TextAlign align = TextAlign::Center);
// A label whose text is a key of the text tables (shown in the player's
// language once the tables are read).
Text* KeyLabel(GameObject* parent, const std::string& name, Vec3 pos, Vec3 size, const std::string& key,
               float fontSize, Color color = Color::White(), TextAlign align = TextAlign::Center);
// A picture that takes presses, with an optional label child named "label".
Button* MakeButton(GameObject* parent, const std::string& name, Vec3 pos, Vec3 size,
                   const std::string& sprite, Color tint, const std::string& caption = "",
                   float fontSize = 40);
// A number with what it counts beside it: the picture `icon` (a currency,
// an advert) at the left of a `size` strip centred on `pos`, and the label
// named `name` filling the rest. Returns the label.
Text* PriceTag(GameObject* parent, const std::string& name, Vec3 pos, Vec3 size, const std::string& icon,
               float fontSize, Color color = Color::White());
// The label child of a button made by MakeButton, or none.
Text* CaptionOf(Button* b);
// Whether content/art holds a picture of this name.
bool HasArt(const std::string& sprite);
// The art folder HasArt looks in (the built-in content's by default; the
// game sets the pack's own when it runs another content folder).
void SetArtFolder(const std::string& folder);

// A window as every window of the game is made: a full-screen object with a
// fading group and the window animation, a dimmed background that takes the
// presses behind the window, and the frame that the animation scales. The
// frame's units are screen pixels divided by 2.6 × scaleFactor, the frame's
// scale when the window is fully open. The window starts hidden.
struct Window {
  GameObject* root = nullptr;
  GameObject* frame = nullptr;
  Button* background = nullptr;
  WindowAnimation* anim = nullptr;
  // Screen pixels to frame units.
  float k = 2.6f;
  float u(float px) const { return px / k; }
  Vec3 u(float x, float y) const { return {x / k, y / k, 0}; }
};
Window MakeWindow(GameObject* parent, const std::string& name, float scaleFactor,
                  Vec3 framePx, Color frameTint = Color(0.16f, 0.18f, 0.28f, 1),
                  const std::string& frameSprite = "window_frame");
// Gives every picture of the window (its templates too) the window's units,
// so that sliced frames, buttons and slots inside it have edges as large as
// the same pictures elsewhere. Window builders call it when they are done.
void UseWindowUnits(const Window& w);

}  // namespace mc::widgets
