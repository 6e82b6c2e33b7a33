// Pointer, touches and keys as the game reads them each frame. A backend (the
// SDL window, the automation driver or a test) sets the raw state before a
// frame; the engine turns it into per-frame edges.
#pragma once
#include <array>
#include <vector>
#include <string>

#include "engine/core/vec.h"

namespace mc {

// The device back key is Escape, as on every desktop and phone build.
// Backspace and Return reach the text field that has the focus.
enum class Key { Escape = 0, Space = 1, F5 = 2, F3 = 3, Backspace = 4, Return = 5, Count = 6 };

enum class TouchPhase { Began, Moved, Stationary, Ended };

// One finger on the screen this frame.
struct Touch {
  int fingerId = 0;
  Vec3 position;
  TouchPhase phase = TouchPhase::Stationary;
};
inline constexpr Key kBackKey = Key::Escape;

// What a backend has set for the coming frame: all the input that reaches
// the game, so a session recorder can keep it and a replay give it back.
struct RawInput {
  static constexpr int kKeys = static_cast<int>(Key::Count);
  Vec3 pointer;
  bool held = false;
  int touches = 0;
  std::vector<std::pair<int, Vec3>> fingers;
  float scroll = 0;
  std::array<bool, kKeys> keys{};      // pressed for the coming frame
  std::array<bool, kKeys> keysHeld{};  // held until released
  std::string text;
  bool operator==(const RawInput&) const = default;
};

class Input {
 public:
  // --- backend side: raw state for the coming frame ---
  void SetPointer(Vec3 position, bool held);
  void SetTouchCount(int n) { pending_.touches = n; }
  // Fingers down for the coming frame (id, position), for more than one
  // finger; without them a held pointer is finger 0.
  void SetFingers(std::vector<std::pair<int, Vec3>> fingers) { pending_.fingers = std::move(fingers); }
  // Mouse wheel notches for the coming frame (positive away from the player).
  void AddScroll(float notches) { pending_.scroll += notches; }
  void PressKey(Key k) { pending_.keys[static_cast<int>(k)] = true; }
  // Holds a key down until released (a press alone is held for its frame).
  void SetKeyHeld(Key k, bool held) { pending_.keysHeld[static_cast<int>(k)] = held; }
  // Text typed (UTF-8) for the coming frame: the window's text input, or
  // the automation's `type`.
  void TypeText(const std::string& utf8) { pending_.text += utf8; }
  // Everything set for the coming frame; BeginFrame turns it into this
  // frame's state and clears what lasts one frame only (presses, fingers,
  // the wheel, typed text).
  RawInput& pending() { return pending_; }
  const RawInput& pending() const { return pending_; }
  // Whether the game wants typed text now (a text field has the focus); the
  // window turns its text input (and the on-screen keyboard) on and off by it.
  bool textInputWanted() const { return textInputWanted_; }
  // Called by the engine at the start of a frame.
  void BeginFrame();

  // --- game side (static, read the current engine's input) ---
  static Vec3 mousePosition();
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static int touchCount();
  // Finger i of this frame (0 <= i < touchCount()); a held mouse is finger 0.
  static Touch GetTouch(int i);
  static float mouseScrollDelta();
  static bool GetKeyDown(Key k);
  // The key is held this frame (pressed this frame counts).
  static bool GetKey(Key k);
  // The text typed since the last frame.
  static const std::string& inputString();
  static void SetTextInputWanted(bool wanted);

  Vec3 pointer() const { return pointer_; }
  bool held() const { return held_; }
  bool pressedThisFrame() const { return down_; }
  bool releasedThisFrame() const { return up_; }

 private:
  RawInput pending_;

  std::vector<Touch> fingers_;
  float scroll_ = 0;
  Vec3 pointer_;
  bool held_ = false, down_ = false, up_ = false;
  int touches_ = 0;
  std::array<bool, static_cast<int>(Key::Count)> keys_{};
  std::array<bool, static_cast<int>(Key::Count)> heldKeys_{};
  std::string text_;
  bool textInputWanted_ = false;
};

// The logical screen: a portrait canvas of fixed size; pointer positions are
// in its pixels with the origin at the bottom left, y up.
struct Screen {
  static constexpr int width = 1080;
  static constexpr int height = 1920;
};

}  // namespace mc
