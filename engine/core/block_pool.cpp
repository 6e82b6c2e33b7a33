// Per-thread free lists of object and component blocks.
#include "engine/core/block_pool.h"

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

constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 2048;  // larger blocks go straight to the allocator
constexpr std::size_t kClasses = kLargest / kGrain;

std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }

struct FreeBlock {
  FreeBlock* next;
};

// Trivially destructible, so it can still be read while the thread's other
// objects are destroyed, after the lists themselves were handed back.
struct Lists {
  FreeBlock* heads[kClasses];
  bool closing;     // the thread is ending: blocks go straight back
  bool registered;  // the closer below has been made for this thread
};
thread_local Lists t_lists;

// Returns the thread's kept blocks to the system when the thread ends.
struct Closer {
  ~Closer() {
    t_lists.closing = true;
    for (std::size_t c = 0; c < kClasses; ++c) {
      while (FreeBlock* b = t_lists.heads[c]) {
        t_lists.heads[c] = b->next;
        ::operator delete(static_cast<void*>(b));
      }
    }
  }
};

void RegisterCloser() {
  thread_local Closer closer;
  t_lists.registered = true;
}

}  // namespace

void* Take(std::size_t size) {
#ifndef MC_BLOCK_POOL_OFF
  if (size != 0 && size <= kLargest) {
    Lists& l = t_lists;
    FreeBlock*& head = l.heads[ClassOf(size)];
    if (FreeBlock* b = head) {
      head = b->next;
      return b;
    }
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
      FreeBlock* b = static_cast<FreeBlock*>(block);
      FreeBlock*& head = l.heads[ClassOf(size)];
      b->next = head;
      head = b;
      return;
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
