// Identity of engine objects and the references that outlive them safely.
//
// Every GameObject and Component carries a lifeline. A Ref<T> keeps the
// lifeline, not the object, so once the object is destroyed the Ref reads as
// none everywhere at once: "a destroyed controller counts as absent" holds by
// construction and nothing can dangle.
//
// Lifelines are counted without atomics: objects, their references and the
// routines that hold them live on the main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <new>
#include <type_traits>

#include "engine/core/block_pool.h"

namespace mc {

class Object;

struct Lifeline {
  Object* target = nullptr;  // cleared when the object is destroyed
  std::uint32_t refs = 0;    // the object itself and every reference to it

  // Blocks come from the block pool: boards make and drop lifelines by the
  // thousand when they load, and a thread's kept blocks go back to the system
  // when it ends.
  static Lifeline* Make(Object* target);
  static void Release(Lifeline* l);
};

// A counted handle on a lifeline.
class LifelineRef {
 public:
  LifelineRef() = default;
  explicit LifelineRef(Lifeline* l) : l_(l) {
    if (l_) ++l_->refs;
  }
  LifelineRef(const LifelineRef& o) : LifelineRef(o.l_) {}
  LifelineRef(LifelineRef&& o) noexcept : l_(o.l_) { o.l_ = nullptr; }
  LifelineRef& operator=(const LifelineRef& o) {
    if (o.l_) ++o.l_->refs;
    Lifeline* old = l_;
    l_ = o.l_;
    if (old) Lifeline::Release(old);
    return *this;
  }
  LifelineRef& operator=(LifelineRef&& o) noexcept {
    if (this != &o) {
      Lifeline* old = l_;
      l_ = o.l_;
      o.l_ = nullptr;
      if (old) Lifeline::Release(old);
    }
    return *this;
  }
  ~LifelineRef() {
    if (l_) Lifeline::Release(l_);
  }
  Lifeline* get() const { return l_; }
  Lifeline* operator->() const { return l_; }
  explicit operator bool() const { return l_ != nullptr; }
  void reset() {
    if (l_) Lifeline::Release(l_);
    l_ = nullptr;
  }

 private:
  Lifeline* l_ = nullptr;
};

inline Lifeline* Lifeline::Make(Object* target) {
  return new (block_pool::Take(sizeof(Lifeline))) Lifeline{target, 1};
}

inline void Lifeline::Release(Lifeline* l) {
  if (--l->refs != 0) return;
  block_pool::Give(l, sizeof(Lifeline));
}

class Object {
 public:
  Object() : life_(Lifeline::Make(this)) {}
  // A copy is a new object with its own identity.
  Object(const Object&) : life_(Lifeline::Make(this)) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() {
    life_->target = nullptr;
    Lifeline::Release(life_);
  }

  // Objects and components come from the block pool: scenes and boards make
  // and drop them by the hundred. Over-aligned classes keep the allocator's.
  static void* operator new(std::size_t size) { return block_pool::Take(size); }
  static void operator delete(void* p, std::size_t size) noexcept { block_pool::Give(p, size); }
  static void* operator new(std::size_t size, std::align_val_t a) { return ::operator new(size, a); }
  // The global sized form exists only where the compiler enables sized
  // deallocation (clang does not by default); the aligned one always does.
  static void operator delete(void* p, std::size_t, std::align_val_t a) noexcept { ::operator delete(p, a); }

  LifelineRef lifeline() const { return LifelineRef(life_); }
  Lifeline* rawLifeline() const { return life_; }
  // The lifeline is cleared only by the destructor, so an object that can
  // still be reached is alive unless its destruction is under way. (Not
  // reading the lifeline keeps this check free of an extra memory access.)
  bool alive() const { return !dying_; }

 private:
  Lifeline* life_;

 protected:
  friend class GameObject;
  friend class Engine;
  // Set when destruction has been requested and is final; the object still
  // exists until the end of the frame. Last, so that the flags of the
  // classes below share its word (the frame reads them all together).
  bool dying_ = false;
};

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : life_(p ? p->rawLifeline() : nullptr) {}
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : life_(o.life_) {}

  T* get() const {
    Lifeline* l = life_.get();
    if (!l || !l->target) return nullptr;
    return static_cast<T*>(l->target);
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  void reset() { life_.reset(); }

 private:
  template <typename U>
  friend class Ref;
  LifelineRef life_;
};

}  // namespace mc
