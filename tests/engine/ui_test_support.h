// Builders for UI tests: rectangles with pictures and a pointer probe.
#pragma once
#include "engine/ui/ui.h"
#include "tests/engine/engine_test_support.h"

namespace mc::test {

// Writes every pointer event it receives as "tag.event".
class PointerProbe : public ComponentOf<PointerProbe>, public PointerHandler {
 public:
  explicit PointerProbe(Journal* j = nullptr, std::string t = "") : journal(j), tag(std::move(t)) {}
  Journal* journal;
  std::string tag;
  std::function<void(const std::string& event)> onEvent;
  void OnPointerEnter(const PointerEvent&) override { Note("enter"); }
  void OnPointerExit(const PointerEvent&) override { Note("exit"); }
  void OnPointerDown(const PointerEvent&) override { Note("down"); }
  void OnPointerUp(const PointerEvent&) override { Note("up"); }
  void OnPointerClick(const PointerEvent&) override { Note("click"); }

 private:
  void Note(const std::string& e) {
    if (journal) journal->Add(tag + "." + e);
    if (onEvent) onEvent(e);
  }
};

class UiTest : public EngineTest {
 protected:
  UiTest() { EventSystem::Install(); }
  ~UiTest() override { EventSystem::Reset(); }

  // A picture of `size` centred at local `pos`.
  GameObject* Panel(const std::string& name, Vec3 pos, Vec3 size, GameObject* parent = nullptr) {
    GameObject* o = Make(name, parent);
    o->localPosition = pos;
    o->AddComponent<RectTransform>()->size = size;
    o->AddComponent<Image>();
    return o;
  }
  PointerProbe* Probe(GameObject* o, const std::string& tag) {
    return o->AddComponent<PointerProbe>(&journal, tag);
  }
  // One frame with the pointer at `p`, held or not.
  void PointerFrame(Vec3 p, bool held) {
    engine.input().SetPointer(p, held);
    engine.Step(1.0 / 60.0);
  }
  void Tap(Vec3 p) {
    PointerFrame(p, true);
    PointerFrame(p, false);
  }
};

}  // namespace mc::test
