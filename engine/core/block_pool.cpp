// Per-thread free lists of object and component blocks.
#include "engine/core/block_pool.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MC_BLOCK_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MC_BLOCK_POOL_OFF 1
#endif
#endif

namespace mc::block_pool {
namespace {

// Under a sanitizer every block comes from the allocator, which then sees
// each one: the pool and its helpers are left out.
#ifndef MC_BLOCK_POOL_OFF
constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 2048;  // larger blocks go straight to the allocator
constexpr std::size_t kClasses = kLargest / kGrain;

std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }

// The kept blocks of one size, as a stack of addresses rather than a list
// linked through the blocks: taking one then reads only the stack, not the
// block itself, which has usually left the cache since it was given back.
struct Stack {
  void** items;
  std::size_t count;
  std::size_t capacity;
};

// Trivially destructible, so it can still be read while the thread's other
// objects are destroyed, after the stacks themselves were handed back.
struct Lists {
  Stack stacks[kClasses];
  bool closing;     // the thread is ending: blocks go straight back
  bool registered;  // the closer below has been made for this thread
};
thread_local Lists t_lists;

// Returns the thread's kept blocks to the system when the thread ends.
struct Closer {
  ~Closer() {
    t_lists.closing = true;
    for (Stack& st : t_lists.stacks) {
      for (std::size_t i = 0; i < st.count; ++i) ::operator delete(st.items[i]);
      std::free(st.items);
      st = Stack{};
    }
  }
};

void RegisterCloser() {
  thread_local Closer closer;
  t_lists.registered = true;
}

// Makes room for one more address; false when no memory is left for it.
bool Grow(Stack& st) {
  const std::size_t capacity = st.capacity ? st.capacity * 2 : 64;
  void* items = std::realloc(st.items, capacity * sizeof(void*));
  if (!items) return false;
  st.items = static_cast<void**>(items);
  st.capacity = capacity;
  return true;
}
#endif

}  // namespace

void* Take(std::size_t size) {
#ifndef MC_BLOCK_POOL_OFF
  if (size != 0 && size <= kLargest) {
    Stack& st = t_lists.stacks[ClassOf(size)];
    if (st.count) return st.items[--st.count];
    // A new block has the size of its class, so any size of the class can reuse it.
    return ::operator new((ClassOf(size) + 1) * kGrain);
  }
#endif
  return ::operator new(size);
}

void Give(void* block, std::size_t size) noexcept {
  if (!block) return;
#ifndef MC_BLOCK_POOL_OFF
  if (size != 0 && size <= kLargest) {
    Lists& l = t_lists;
    if (!l.closing) {
      if (!l.registered) RegisterCloser();
      Stack& st = l.stacks[ClassOf(size)];
      if (st.count < st.capacity || Grow(st)) {
        st.items[st.count++] = block;
        return;
      }
    }
  }
#else
  (void)size;
#endif
  ::operator delete(block);
}

bool Enabled() {
#ifdef MC_BLOCK_POOL_OFF
  return false;
#else
  return true;
#endif
}

}  // namespace mc::block_pool
