// Text field: focus, caret, typing and backspace.
#include "engine/ui/input_field.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/input.h"

namespace mc {
namespace {

// Holds the one focused text field and edits its text. A click reaches ActivateInputField, which
// takes the focus from any other field; from then on Update feeds typed text to Insert, handles
// Backspace and Return, and lets Show refresh label, caret and placeholder. The focus lives in a
// single static Ref that all fields share, and the request for text input is switched together
// with it.
Ref<InputField>& Focus() {
  static Ref<InputField> f;
  return f;
}

// Bytes of the UTF-8 character that starts with `lead`.
std::size_t CharBytes(unsigned char lead) {
  // 0xC3, the first byte of a two-byte character, falls through to the third test; a stray
  // continuation byte counts as 1.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

std::size_t CharCount(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

InputField* InputField::focused() { return Focus().get(); }

bool InputField::isFocused() const { return Focus().get() == this; }

void InputField::ActivateInputField() {
  if (!interactable || !isActiveAndEnabled()) return;
  // The other field must end first: its DeactivateInputField turns text input off, which would
  // undo the request made below.
  if (InputField* other = focused(); other && other != this) other->DeactivateInputField();
  Focus() = Ref<InputField>(this);
  caretFrom_ = Time::unscaledTime();
  Input::SetTextInputWanted(true);
  Show();
}

void InputField::DeactivateInputField() {
  if (!isFocused()) return;
  // Cleared before Show and onEndEdit, so the caret disappears and the callback can already give
  // the focus to another field.
  Focus().reset();
  Input::SetTextInputWanted(false);
  Show();
  if (onEndEdit) onEndEdit(text);
}

void InputField::PressedOn(const GameObject* handlerObject) {
  InputField* f = focused();
  if (f && f->gameObject() != handlerObject) f->DeactivateInputField();
}

void InputField::DropFocusIfGone() {
  InputField* f = focused();
  if (f && !f->isActiveAndEnabled()) f->DeactivateInputField();
  // A field destroyed with the focus leaves no text input behind.
  if (!focused() && Engine::CurrentOrNull() && Engine::Current().input().textInputWanted())
    Input::SetTextInputWanted(false);
}

void InputField::OnPointerClick(const PointerEvent&) {
  if (!isFocused()) ActivateInputField();
}

void InputField::OnDestroy() {
  if (isFocused()) {
    Focus().reset();
    Input::SetTextInputWanted(false);
  }
}

void InputField::SetTextWithoutNotify(const std::string& value) {
  text.clear();
  Insert(value);
  Show();
}

bool InputField::Insert(const std::string& typed) {
  bool changed = false;
  for (std::size_t i = 0; i < typed.size();) {
    // A character cut short at the end of the input must not reach past it.
    const std::size_t n = std::min(CharBytes(static_cast<unsigned char>(typed[i])), typed.size() - i);
    const std::string ch = typed.substr(i, n);
    i += n;
    const unsigned char c = static_cast<unsigned char>(ch[0]);
    if (n == 1 && (c < 0x20 || c == 0x7F)) continue;  // no line breaks, tabs or controls
    if (characterLimit > 0 && CharCount(text) >= static_cast<std::size_t>(characterLimit)) break;
    if (contentType == ContentType::IntegerNumber) {
      const bool digit = n == 1 && c >= '0' && c <= '9';
      // Typing "1-2" gives "12": the minus is skipped once the text holds something.
      const bool minus = n == 1 && c == '-' && text.empty();
      if (!digit && !minus) continue;
    }
    text += ch;
    changed = true;
  }
  return changed;
}

bool InputField::Backspace() {
  if (text.empty()) return false;
  // For "aé" (bytes 61 C3 A9) `at` goes from 2 to 1, and both bytes of the é are erased.
  std::size_t at = text.size() - 1;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  text.erase(at);
  return true;
}

void InputField::Update() {
  if (isFocused()) {
    bool changed = false;
    if (const std::string& typed = Input::inputString(); !typed.empty()) changed |= Insert(typed);
    if (Input::GetKeyDown(Key::Backspace)) changed |= Backspace();
    if (changed) {
      caretFrom_ = Time::unscaledTime();  // the caret shows at once while typing
      if (onValueChanged) onValueChanged(text);
    }
    // Return comes last so that text typed in the same frame is part of what onEndEdit gets.
    if (Input::GetKeyDown(Key::Return)) DeactivateInputField();
  }
  Show();
}

void InputField::Show() {
  const bool focus = isFocused();
  const double since = Time::unscaledTime() - caretFrom_;
  // The cycle lasts 1 second: at 0.3 the caret shows, at 0.7 it is hidden, at 1.2 the remainder
  // 0.2 shows it again.
  const bool caret = focus && std::fmod(since, 2 * kBlinkSeconds) < kBlinkSeconds;
  const std::string label = caret ? text + kCaret : text;
  if (Text* t = textComponent.get(); t && t->text != label) t->text = label;
  if (Text* p = placeholder.get()) {
    const bool show = text.empty() && !focus;
    if (p->gameObject()->activeSelf() != show) p->gameObject()->SetActive(show);
  }
}

void InputField::RemapRefs(const RefRemapper& map) {
  map(textComponent);
  map(placeholder);
}

}  // namespace mc
