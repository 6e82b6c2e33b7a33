// Text fields: the focus, typing, backspace, the caret and the window's text input.
#include "engine/ui/input_field.h"

#include "engine/core/input.h"
#include "tests/engine/ui_test_support.h"

namespace mc::test {
namespace {

class InputFieldTest : public UiTest {
 protected:
  // A field of 300 x 60 at `pos` with its label and placeholder.
  InputField* Field(const std::string& name, Vec3 pos) {
    GameObject* box = Panel(name, pos, {300, 60});
    auto* f = box->AddComponent<InputField>();
    GameObject* label = Make("label", box);
    label->AddComponent<RectTransform>()->size = {290, 50};
    f->textComponent = label->AddComponent<Text>();
    GameObject* hint = Make("placeholder", box);
    hint->AddComponent<RectTransform>()->size = {290, 50};
    hint->AddComponent<Text>()->text = "type here";
    f->placeholder = hint->GetComponent<Text>();
    return f;
  }
  void Type(const std::string& text) {
    engine.input().TypeText(text);
    Frame();
  }
  void Press(Key k) {
    engine.input().PressKey(k);
    Frame();
  }
  void Frame() { engine.Step(0.1); }
  std::string Shown(InputField* f) { return f->textComponent->text; }
};

TEST_F(InputFieldTest, ATapGivesTheFocusAndTypingAndBackspaceEditTheText) {
  InputField* f = Field("F", {200, 200});
  std::vector<std::string> changes;
  f->onValueChanged = [&](const std::string& t) { changes.push_back(t); };
  Frame();
  Type("ignored");  // nothing has the focus yet
  EXPECT_EQ(f->text, "");
  EXPECT_TRUE(f->placeholder->gameObject()->activeSelf());
  EXPECT_FALSE(engine.input().textInputWanted());

  Tap({200, 200});
  EXPECT_TRUE(f->isFocused());
  EXPECT_EQ(InputField::focused(), f);
  EXPECT_TRUE(engine.input().textInputWanted());
  EXPECT_FALSE(f->placeholder->gameObject()->activeSelf());
  Type("Grüße 1");
  EXPECT_EQ(f->text, "Grüße 1");
  // Backspace takes whole characters off, two-byte ones too.
  Press(Key::Backspace);
  Press(Key::Backspace);
  Press(Key::Backspace);
  EXPECT_EQ(f->text, "Grüß");
  Press(Key::Backspace);
  EXPECT_EQ(f->text, "Grü");
  Type("\tx\ny");  // no tabs or line breaks
  EXPECT_EQ(f->text, "Grüxy");
  EXPECT_EQ(changes, (Lines{"Grüße 1", "Grüße ", "Grüße", "Grüß", "Grü", "Grüxy"}));
}

TEST_F(InputFieldTest, TheCaretBlinksAtTheEndWhileTheFieldHasTheFocus) {
  InputField* f = Field("F", {200, 200});
  Tap({200, 200});
  Type("ab");
  // Typing shows the caret at once, for half a second; then it is hidden as long.
  const std::string withCaret = std::string("ab") + InputField::kCaret;
  EXPECT_EQ(Shown(f), withCaret);
  engine.Step(0.45);
  EXPECT_EQ(Shown(f), withCaret);
  engine.Step(0.1);
  EXPECT_EQ(Shown(f), "ab");
  engine.Step(0.5);
  EXPECT_EQ(Shown(f), withCaret);
  EXPECT_EQ(f->text, "ab");  // the caret is never part of the text
  Press(Key::Return);
  EXPECT_FALSE(f->isFocused());
  EXPECT_EQ(Shown(f), "ab");
}

TEST_F(InputFieldTest, ThePressThatEndsTheEditAndWhatEndsIt) {
  InputField* a = Field("A", {200, 200});
  InputField* b = Field("B", {200, 400});
  GameObject* elsewhere = Panel("Elsewhere", {700, 700}, {100, 100});
  int ended = 0;
  std::string endText;
  a->onEndEdit = [&](const std::string& t) {
    ++ended;
    endText = t;
  };
  Tap({200, 200});
  Type("12");
  // Another field takes the focus.
  Tap({200, 400});
  EXPECT_TRUE(b->isFocused());
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(endText, "12");
  Type("x");
  EXPECT_EQ(a->text, "12");
  EXPECT_EQ(b->text, "x");
  // A press on anything else ends the edit; so does a press on nothing.
  Tap({700, 700});
  EXPECT_EQ(InputField::focused(), nullptr);
  EXPECT_FALSE(engine.input().textInputWanted());
  Tap({200, 200});
  Tap({1000, 100});
  EXPECT_EQ(InputField::focused(), nullptr);
  EXPECT_EQ(ended, 2);
  // A field that is hidden or destroyed while it has the focus lets it go.
  Tap({200, 200});
  a->gameObject()->SetActive(false);
  Frame();
  EXPECT_EQ(InputField::focused(), nullptr);
  EXPECT_FALSE(engine.input().textInputWanted());
  Tap({200, 400});
  GameObject::DestroyImmediate(b->gameObject());
  EXPECT_EQ(InputField::focused(), nullptr);
  EXPECT_FALSE(engine.input().textInputWanted());
  (void)elsewhere;
}

TEST_F(InputFieldTest, ContentTypeAndLimitDecideWhatIsTaken) {
  struct Case {
    InputField::ContentType type;
    int limit;
    const char* typed;
    const char* kept;
  };
  using T = InputField::ContentType;
  const Case cases[] = {
      {T::IntegerNumber, 0, "-12a3", "-123"},
      {T::IntegerNumber, 0, "4-5", "45"},  // a minus only in front
      {T::IntegerNumber, 3, "123456", "123"},
      {T::Standard, 4, "héllo", "héll"},  // the limit counts characters, not bytes
      {T::Standard, 0, "bag_1", "bag_1"},
  };
  for (const Case& c : cases) {
    InputField* f = Field("F", {200, 200});
    f->contentType = c.type;
    f->characterLimit = c.limit;
    Tap({200, 200});
    Type(c.typed);
    EXPECT_EQ(f->text, c.kept) << c.typed;
    GameObject::DestroyImmediate(f->gameObject());
  }
  // Not interactable: no focus at all.
  InputField* f = Field("F", {200, 200});
  f->interactable = false;
  Tap({200, 200});
  EXPECT_FALSE(f->isFocused());
}

}  // namespace
}  // namespace mc::test
