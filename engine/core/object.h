// Identity of engine objects and the references that outlive them safely.
//
// Every GameObject and Component carries a lifeline. A Ref<T> keeps the
// lifeline, not the object, so once the object is destroyed the Ref reads as
// none everywhere at once: "a destroyed controller counts as absent" holds by
// construction and nothing can dangle.
#pragma once
#include <cstddef>
#include <memory>
#include <new>
#include <string>

namespace mc {

class Object;

struct Lifeline {
  Object* target = nullptr;  // cleared when the object is destroyed
};

// Lifelines are made and dropped by the thousand when boards load; their
// blocks come from a per-thread free list instead of the general heap.
template <typename T>
struct LifelineAllocator {
  using value_type = T;
  LifelineAllocator() = default;
  template <typename U>
  LifelineAllocator(const LifelineAllocator<U>&) {}
  T* allocate(std::size_t n) {
    if (n != 1) return static_cast<T*>(::operator new(n * sizeof(T)));
    FreeBlock*& head = FreeList();
    if (FreeBlock* b = head) {
      head = b->next;
      return reinterpret_cast<T*>(b);
    }
    return static_cast<T*>(::operator new(sizeof(Slot)));
  }
  void deallocate(T* p, std::size_t n) {
    if (n != 1) {
      ::operator delete(p);
      return;
    }
    auto* b = reinterpret_cast<FreeBlock*>(p);
    b->next = FreeList();
    FreeList() = b;
  }
  template <typename U>
  bool operator==(const LifelineAllocator<U>&) const { return true; }

 private:
  struct FreeBlock { FreeBlock* next; };
  // Every block of the list is large enough for a T and for a link.
  union Slot { FreeBlock link; alignas(T) unsigned char data[sizeof(T)]; };
  static FreeBlock*& FreeList() {
    thread_local FreeBlock* head = nullptr;
    return head;
  }
};

class Object {
 public:
  Object() : life_(MakeLifeline()) {}
  // A copy is a new object with its own identity.
  Object(const Object&) : life_(MakeLifeline()) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() { life_->target = nullptr; }

  const std::shared_ptr<Lifeline>& lifeline() const { return life_; }
  std::shared_ptr<Lifeline> MakeLifeline() {
    return std::allocate_shared<Lifeline>(LifelineAllocator<Lifeline>(), Lifeline{this});
  }
  // The lifeline is cleared only by the destructor, so an object that can
  // still be reached is alive unless its destruction is under way. (Not
  // reading the lifeline keeps this check free of an extra memory access.)
  bool alive() const { return !dying_; }

 protected:
  friend class GameObject;
  friend class Engine;
  // Set when destruction has been requested and is final; the object still
  // exists until the end of the frame.
  bool dying_ = false;

 private:
  std::shared_ptr<Lifeline> life_;
};

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : life_(p ? p->lifeline() : nullptr) {}
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : life_(o.life_) {}

  T* get() const {
    if (!life_ || !life_->target) return nullptr;
    return static_cast<T*>(life_->target);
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
  std::shared_ptr<Lifeline> life_;
};

}  // namespace mc
