// The message box: texts, buttons and callbacks.
#include "game/ui/message_box.h"
#include "game/ui/popup_window.h"
#include "game/screens/window_builders.h"
#include "screen_test_support.h"

namespace mc {
namespace {

// The base fixture's constructor runs first, so platform, engine and event system stand before the
// box is built under its own root. The base destructor clears the scenes, so root and box are
// plain pointers that the tests need not free.
class MessageBoxTest : public testing::ScreenTest {
 protected:
  MessageBoxTest() {
    root = GameObject::Create("Screen");
    box = BuildMessageBox(root);
  }
  // Asks for activity in the whole hierarchy, so a button also counts as hidden when a parent is
  // switched off. An empty reference reads as not shown.
  bool Shown(const Ref<Button>& b) { return b && b->gameObject()->activeInHierarchy(); }
  GameObject* root;
  MessageBox* box;
};

TEST_F(MessageBoxTest, ShowsLocalisedTextsAndTheRightButtons) {
  EXPECT_EQ(MessageBox::instance.get(), box);
  EXPECT_FALSE(box->visible());
  // The fourth argument picks the buttons: true shows the ok and cancel pair, while leaving it
  // out, as in the second call, shows okCenter alone.
  box->Show("title", "quit", nullptr, true, nullptr);
  EXPECT_TRUE(box->visible());
  EXPECT_EQ(box->title->text, "title");  // no tables loaded: a key shows itself
  EXPECT_EQ(box->text->text, "quit");
  EXPECT_TRUE(Shown(box->ok));
  EXPECT_TRUE(Shown(box->cancel));
  EXPECT_FALSE(Shown(box->okCenter));
  EXPECT_EQ(box->ok->GetComponent<Image>()->color, Color(0.7f, 1, 0.7f));
  box->Show("shop", "adisnotready");
  EXPECT_FALSE(Shown(box->ok));
  EXPECT_FALSE(Shown(box->cancel));
  EXPECT_TRUE(Shown(box->okCenter));
}

TEST_F(MessageBoxTest, OkAndCancelRunTheirActionOnceAndClose) {
  struct Case { bool showCancel; bool pressOk; int ok; int cancel; };
  for (Case c : {Case{true, true, 1, 0}, Case{true, false, 0, 1}, Case{false, true, 1, 0}}) {
    int ok = 0, cancel = 0;
    box->Show("t", "x", [&] { ++ok; }, c.showCancel, [&] { ++cancel; });
    Frames(30);  // fully open
    Button* press = c.pressOk ? (c.showCancel ? box->ok.get() : box->okCenter.get()) : box->cancel.get();
    press->Click();
    // No frame runs between the two clicks, so the first one must block the second by itself;
    // otherwise the counter would read 2.
    press->Click();  // a second press while it closes does nothing
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(cancel, c.cancel);
    EXPECT_TRUE(box->closing());
    Frames(60);
    EXPECT_FALSE(box->visible());
  }
}

TEST_F(MessageBoxTest, ActionMayOpenTheNextMessage) {
  // The action calls Show on the very box whose button is being pressed. The close of the first
  // message must not carry over to the second, which still has to be visible 60 frames later.
  box->Show("a", "first", [&] { box->Show("b", "second"); });
  Frames(30);
  box->okCenter->Click();
  Frames(60);
  EXPECT_TRUE(box->visible());
  EXPECT_EQ(box->text->text, "second");
}

TEST_F(MessageBoxTest, CloseBackAndBackKeyCloseWithoutActions) {
  // One counter serves both actions and all three ways of closing, so a single stray call of
  // either shows at the end.
  int calls = 0;
  for (int way = 0; way < 3; ++way) {
    box->Show("t", "x", [&] { ++calls; }, true, [&] { ++calls; });
    Frames(30);
    if (way == 0) box->close->Click();
    if (way == 1) box->back->Click();
    if (way == 2) engine_.input().PressKey(kBackKey);
    Frames(60);
    EXPECT_FALSE(box->visible()) << way;
  }
  EXPECT_EQ(calls, 0);
}

TEST_F(MessageBoxTest, OpenWithoutABoxIsLogged) {
  // Destroying the root takes the box with it and leaves the shared instance empty, the state in
  // which Open can only log.
  GameObject::DestroyImmediate(root);
  EXPECT_FALSE(MessageBox::instance);
  MessageBox::Open("t", "x");
  EXPECT_TRUE(Log::Contains("not shown: no message box"));
}

TEST_F(MessageBoxTest, WindowOpensWithTheSharedAnimation) {
  box->Show("t", "x");
  // Checked before any frame has run: the animation starts at scale 1.1 and fully transparent, and
  // reaches 2.6 within the 60 frames.
  EXPECT_FLOAT_EQ(box->frame->localScale.x, 1.1f);
  EXPECT_FLOAT_EQ(box->frame->GetComponentInParent<CanvasGroup>()->alpha, 0);
  Frames(60);
  EXPECT_NEAR(box->frame->localScale.x, 2.6f, 1e-4);
  EXPECT_NEAR(box->anim->t, 0.9f, 1e-5);
}

TEST_F(MessageBoxTest, PopupIgnoresTheBackKeyAndUsesAThirdOfTheScale) {
  PopupWindow* popup = BuildPopupWindow(root);
  popup->Show();
  Frames(60);
  // The popup ends at 0.3 * 2.6 = 0.78, where the message box ends at 2.6.
  EXPECT_NEAR(popup->frame->localScale.x, 0.3f * 2.6f, 1e-4);
  engine_.input().PressKey(kBackKey);
  Frames(60);
  EXPECT_TRUE(popup->visible());
  popup->Close();
  Frames(60);
  EXPECT_FALSE(popup->visible());
}

}  // namespace
}  // namespace mc
