// Ref<T>: references that read as none once their target is destroyed.
#include "tests/engine/engine_test_support.h"

namespace mc::test {
namespace {

// Follows a Ref from its making to the loss of its target: refs are built, copied, assigned and
// converted, the target is destroyed, and a step of the engine then makes them read none.
// Controller puts itself into a static ref from Awake, so its test covers the singleton case.
// Until the step ends, a destroyed object still reads as present.
class Controller : public ComponentOf<Controller> {
 public:
  static Ref<Controller> instance;
  void Awake() override { instance = this; }
  int value = 7;
};
Ref<Controller> Controller::instance;

class Special : public ComponentOf<Special, Recorder> {};

using RefTest = EngineTest;

TEST_F(RefTest, EveryRefReadsNoneOnceTheTargetIsGone) {
  GameObject* obj = Make("Obj");
  Recorder* rec = Record(obj, "R");
  Ref<GameObject> a(obj), b = a, c;
  c = obj;
  Ref<Recorder> r(rec);
  Ref<Component> base = r;
  EXPECT_TRUE(a && b && c && r && base);
  EXPECT_EQ(base.get(), static_cast<Component*>(rec));
  EXPECT_EQ(r->gameObject(), obj);

  GameObject::Destroy(obj);
  // Destroy waits for the end of the frame: the refs still read the object.
  EXPECT_TRUE(a && r);
  EXPECT_EQ(&*a, obj);
  engine.Step(0.01);
  // The three refs came from a constructor, a copy and an assignment; each must notice the loss by
  // itself.
  for (auto* ref : {&a, &b, &c}) {
    EXPECT_FALSE(*ref);
    EXPECT_EQ(ref->get(), nullptr);
    EXPECT_TRUE(*ref == nullptr);
  }
  EXPECT_FALSE(r);
  EXPECT_FALSE(base);
  EXPECT_EQ(r.operator->(), nullptr);
}

TEST_F(RefTest, ComparisonAndConversion) {
  GameObject* x = Make("X");
  GameObject* y = Make("Y");
  Special* s = x->AddComponent<Special>();
  Ref<GameObject> rx(x), rx2(x), ry(y), none;
  EXPECT_TRUE(rx == rx2);
  EXPECT_FALSE(rx == ry);
  EXPECT_TRUE(rx == x);
  EXPECT_FALSE(rx == y);
  EXPECT_TRUE(none == nullptr);
  EXPECT_TRUE(none == Ref<GameObject>(nullptr));

  Ref<Special> rs(s);
  Ref<Recorder> asRecorder = rs;
  Ref<Component> asComponent = rs;
  EXPECT_EQ(asRecorder.get(), static_cast<Recorder*>(s));
  EXPECT_TRUE(asComponent == Ref<Component>(s));
  static_assert(!std::is_convertible_v<Ref<Component>, Ref<Special>>, "no implicit downcasts");

  // Clears this ref alone; rx2 keeps its hold on the same object.
  rx.reset();
  EXPECT_FALSE(rx);
  EXPECT_TRUE(rx2);
  // Two destroyed targets compare equal as none.
  GameObject::Destroy(x);
  GameObject::Destroy(y);
  engine.Step(0.01);
  EXPECT_TRUE(rx2 == ry);
  // The component went with its object, though only the object was destroyed.
  EXPECT_FALSE(rs);
}

TEST_F(RefTest, ADestroyedControllerSingletonReadsAbsent) {
  GameObject* host = Make("Controller");
  host->AddComponent<Controller>();
  // Awake has run inside AddComponent, before any step. ASSERT, because the next line dereferences
  // the ref.
  ASSERT_TRUE(Controller::instance);
  EXPECT_EQ(Controller::instance->value, 7);
  GameObject::Destroy(host);
  engine.Step(0.01);
  EXPECT_FALSE(Controller::instance);
  // Every caller's "if the controller exists" guard now does nothing.
  int calls = 0;
  if (auto* c = Controller::instance.get()) calls += c->value;
  EXPECT_EQ(calls, 0);
}

TEST_F(RefTest, RefsOutliveTheEngineSafely) {
  Ref<GameObject> survivor;
  {
    // The inner engine is current from here, so Create builds in it. Its destructor, with no step
    // run, must clear the ref.
    Engine inner;
    survivor = GameObject::Create("Inner");
    EXPECT_TRUE(survivor);
  }
  EXPECT_FALSE(survivor);
}

}  // namespace
}  // namespace mc::test
