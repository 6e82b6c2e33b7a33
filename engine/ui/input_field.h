// A text field: a press on it gives it the focus, a caret blinks at the end
// of its text while it has it, typed text is added and Backspace takes the
// last character off; Return, or a press anywhere else, ends the edit. One
// field has the focus at a time, and while one has it the game asks the
// window for text input (Input::textInputWanted).
#pragma once
#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace mc {

class InputField : public ComponentOf<InputField>, public PointerHandler {
 public:
  enum class ContentType {
    Standard,       // any text without line breaks
    IntegerNumber,  // digits, with a minus sign only in front
  };

  // What has been typed.
  std::string text;
  // The label that shows the text (and the caret); the placeholder shows
  // while the text is empty and the field does not have the focus.
  Ref<Text> textComponent;
  Ref<Text> placeholder;
  ContentType contentType = ContentType::Standard;
  int characterLimit = 0;  // characters (not bytes); 0 for no limit
  bool interactable = true;
  std::function<void(const std::string&)> onValueChanged;
  std::function<void(const std::string&)> onEndEdit;

  static constexpr const char* kCaret = "|";
  static constexpr double kBlinkSeconds = 0.5;  // caret shown, then hidden, as long again

  // Gives this field the focus (taking it from another).
  void ActivateInputField();
  // Ends the edit when this field has the focus.
  void DeactivateInputField();
  bool isFocused() const;
  // Sets the text as typing would, keeping to the content type and the limit.
  void SetTextWithoutNotify(const std::string& value);

  // The field that has the focus, or none.
  static InputField* focused();
  // The pointer phase tells of every press: one that does not land on the
  // focused field takes the focus away. A field that is hidden or gone
  // loses it too.
  static void PressedOn(const GameObject* handlerObject);
  static void DropFocusIfGone();

  void Update() override;
  void OnPointerClick(const PointerEvent&) override;
  void OnDestroy() override;
  void RemapRefs(const RefRemapper& map) override;

 private:
  // Adds typed text character by character, skipping what the field takes not.
  bool Insert(const std::string& typed);
  bool Backspace();
  void Show();
  double caretFrom_ = 0;  // when the caret last started a blink
};

}  // namespace mc
