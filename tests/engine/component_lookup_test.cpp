// Finding components by class (GetComponent and its kin answer as
// dynamic_cast does, through the per-class table) and the block pool that
// objects and components come from.
#include <cstdint>
#include <cstring>
#include <thread>

#include "engine/core/block_pool.h"
#include "tests/engine/engine_test_support.h"

namespace mc::test {
namespace {

// An interface that is not the first base: a cast to it moves the pointer.
class Tapped {
 public:
  virtual ~Tapped() = default;
  virtual int Taps() const = 0;
};

class Base : public ComponentOf<Base> {
 public:
  int value = 1;
};
class Derived final : public ComponentOf<Derived, Base>, public Tapped {
 public:
  double padding[3] = {};
  int Taps() const override { return 7; }
};
class Other : public ComponentOf<Other>, public Tapped {
 public:
  int Taps() const override { return 9; }
};

// Many classes, so that the table's slots are shared and taken over.
template <int N>
class Many : public ComponentOf<Many<N>> {
 public:
  int n = N;
};

class ComponentLookupTest : public EngineTest {};

TEST_F(ComponentLookupTest, AnswersAsACastWouldForClassesBasesAndInterfaces) {
  GameObject* a = Make("A");
  Base* base = a->AddComponent<Base>();
  Derived* derived = a->AddComponent<Derived>();
  Other* other = a->AddComponent<Other>();
  GameObject* b = Make("B");

  // Asked several times: the first answer fills the table, the next use it.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(a->GetComponent<Base>(), base);
    EXPECT_EQ(a->GetComponent<Derived>(), derived);
    EXPECT_EQ(a->GetComponent<Other>(), other);
    Tapped* tapped = a->GetComponent<Tapped>();
    ASSERT_NE(tapped, nullptr);
    EXPECT_EQ(tapped, static_cast<Tapped*>(derived));  // the first that is one
    EXPECT_NE(static_cast<void*>(tapped), static_cast<void*>(derived));
    EXPECT_EQ(tapped->Taps(), 7);
    EXPECT_EQ(a->GetComponent<Component>(), base);
    EXPECT_EQ(b->GetComponent<Base>(), nullptr);
    EXPECT_EQ(b->GetComponent<Tapped>(), nullptr);
    EXPECT_EQ(a->GetComponent<Recorder>(), nullptr);
  }

  // A component on its way out is passed over; the next match answers.
  GameObject::Destroy(derived);
  EXPECT_EQ(a->GetComponent<Base>(), base);  // the plain Base, first in the list
  std::vector<Tapped*> all;
  a->GetComponentsInChildren<Tapped>(all);
  ASSERT_EQ(all.size(), 2u);
  Frames(1);
  EXPECT_EQ(a->GetComponent<Derived>(), nullptr);
  EXPECT_EQ(a->GetComponent<Tapped>(), static_cast<Tapped*>(other));
  EXPECT_EQ(a->GetComponent<Tapped>()->Taps(), 9);
}

TEST_F(ComponentLookupTest, ManyClassesSharingTheTableStillFindTheirOwn) {
  GameObject* o = Make("O");
  Many<0>* m0 = o->AddComponent<Many<0>>();
  Many<1>* m1 = o->AddComponent<Many<1>>();
  Many<2>* m2 = o->AddComponent<Many<2>>();
  Many<3>* m3 = o->AddComponent<Many<3>>();
  Many<4>* m4 = o->AddComponent<Many<4>>();
  Many<5>* m5 = o->AddComponent<Many<5>>();
  Many<6>* m6 = o->AddComponent<Many<6>>();
  Many<7>* m7 = o->AddComponent<Many<7>>();
  Many<8>* m8 = o->AddComponent<Many<8>>();
  Many<9>* m9 = o->AddComponent<Many<9>>();
  Many<10>* m10 = o->AddComponent<Many<10>>();
  Many<11>* m11 = o->AddComponent<Many<11>>();
  Many<12>* m12 = o->AddComponent<Many<12>>();
  Many<13>* m13 = o->AddComponent<Many<13>>();
  Many<14>* m14 = o->AddComponent<Many<14>>();
  Many<15>* m15 = o->AddComponent<Many<15>>();
  Many<16>* m16 = o->AddComponent<Many<16>>();
  Many<17>* m17 = o->AddComponent<Many<17>>();
  Derived* d = o->AddComponent<Derived>();
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(o->GetComponent<Many<17>>(), m17);
    EXPECT_EQ(o->GetComponent<Many<16>>(), m16);
    EXPECT_EQ(o->GetComponent<Many<15>>(), m15);
    EXPECT_EQ(o->GetComponent<Many<14>>(), m14);
    EXPECT_EQ(o->GetComponent<Many<13>>(), m13);
    EXPECT_EQ(o->GetComponent<Many<12>>(), m12);
    EXPECT_EQ(o->GetComponent<Many<11>>(), m11);
    EXPECT_EQ(o->GetComponent<Many<10>>(), m10);
    EXPECT_EQ(o->GetComponent<Many<9>>(), m9);
    EXPECT_EQ(o->GetComponent<Many<8>>(), m8);
    EXPECT_EQ(o->GetComponent<Many<7>>(), m7);
    EXPECT_EQ(o->GetComponent<Many<6>>(), m6);
    EXPECT_EQ(o->GetComponent<Many<5>>(), m5);
    EXPECT_EQ(o->GetComponent<Many<4>>(), m4);
    EXPECT_EQ(o->GetComponent<Many<3>>(), m3);
    EXPECT_EQ(o->GetComponent<Many<2>>(), m2);
    EXPECT_EQ(o->GetComponent<Many<1>>(), m1);
    EXPECT_EQ(o->GetComponent<Many<0>>(), m0);
    // The interface is asked of every class in turn before the one that has it.
    EXPECT_EQ(o->GetComponent<Tapped>(), static_cast<Tapped*>(d));
    EXPECT_EQ(o->GetComponent<Base>(), static_cast<Base*>(d));
  }
  // A copy's components are found the same way.
  GameObject* copy = GameObject::Instantiate(*o);
  EXPECT_EQ(copy->GetComponent<Many<9>>()->n, 9);
  EXPECT_EQ(copy->GetComponent<Tapped>()->Taps(), 7);
  EXPECT_EQ(copy->GetComponentInChildren<Derived>(), copy->GetComponent<Derived>());
}

TEST(BlockPoolTest, BlocksAreAlignedReusedBySizeAndLargeOnesPassThrough) {
  const bool pooled = block_pool::Enabled();
  for (std::size_t size : {1u, 15u, 16u, 17u, 100u, 176u, 700u, 2048u, 2049u, 10000u}) {
    void* a = block_pool::Take(size);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 16, 0u) << size;
    std::memset(a, 0xab, size);  // the whole block is usable
    block_pool::Give(a, size);
    void* b = block_pool::Take(size);
    std::memset(b, 0xcd, size);
    if (pooled && size <= 2048) {
      // A block given back serves the next ask of its size class.
      EXPECT_EQ(b, a) << size;
    }
    block_pool::Give(b, size);
  }
  // Sizes of one class share blocks: 17 and 32 both take 32 bytes.
  void* c = block_pool::Take(17);
  block_pool::Give(c, 17);
  void* d = block_pool::Take(32);
  if (pooled) {
    EXPECT_EQ(d, c);
  }
  block_pool::Give(d, 32);
  block_pool::Give(nullptr, 64);
}

TEST(BlockPoolTest, EachThreadKeepsItsOwnBlocksAndReturnsThemWhenItEnds) {
  void* mine = block_pool::Take(48);
  block_pool::Give(mine, 48);
  void* theirs = nullptr;
  std::thread t([&] {
    // A block given back on another thread is that thread's to reuse.
    theirs = block_pool::Take(48);
    block_pool::Give(theirs, 48);
    void* again = block_pool::Take(48);
    if (block_pool::Enabled()) {
      EXPECT_EQ(again, theirs);
    }
    block_pool::Give(again, 48);
    Log::SetEcho(false);
    Engine engine;
    GameObject* o = GameObject::Create("Threaded");
    o->AddComponent<Derived>();
    GameObject::DestroyImmediate(o);
  });
  t.join();
  void* back = block_pool::Take(48);
  if (block_pool::Enabled()) {
    EXPECT_EQ(back, mine);
  }
  block_pool::Give(back, 48);
}

}  // namespace
}  // namespace mc::test
