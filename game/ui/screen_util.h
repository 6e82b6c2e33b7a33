// Small helpers every window and system of the board screen shares: texts,
// sounds, analytics, button wiring and showing objects that may be absent.
#pragma once
#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace mc {

// The localised text of `key` (the key itself when the tables lack it).
std::string Localized(const std::string& key);
// Plays a named board-screen sound (nothing when no board plays sounds).
void ScreenSfx(const std::string& name, float pitch = 1);
// Reports an analytics event with up to three parameters.
void ReportEvent(const std::string& ev, const std::string& p1 = "", const std::string& p2 = "",
                 const std::string& p3 = "");
// Wires a button to one action, dropping whatever it did before.
void Wire(Button* b, std::function<void()> action);
template <typename T>
void Wire(const Ref<T>& b, std::function<void()> action) {
  Wire(b.get(), std::move(action));
}
// Shows or hides an object that may be absent.
void SetShown(GameObject* o, bool shown);
inline void SetShown(const Ref<GameObject>& o, bool shown) { SetShown(o.get(), shown); }
// Sets a label that may be absent.
void SetText(Text* t, const std::string& s);
inline void SetText(const Ref<Text>& t, const std::string& s) { SetText(t.get(), s); }
// Shows `sprite` in `img` at its natural size, scaled down when it would not
// fit the rectangle of the picture's parent (a slot or a button).
void ShowPicture(Image* img, const std::string& sprite);
// The picture of an item (its template's or its own), empty when it has none.
std::string PictureOf(const Component* item);
// Whether an object that may be absent is shown in the hierarchy.
bool IsShown(const GameObject* o);

}  // namespace mc
