// Memory for scene objects and components, kept on per-thread free lists by
// block size.
//
// A board that loads makes and drops a few hundred objects and components of
// a handful of sizes at a time, more than the general allocator keeps at hand
// per size, so most of them would take its slow path. Blocks given back here
// stay on their thread's list for the next object of the same size (rounded
// up to 16 bytes) and go back to the system when the thread ends.
//
// Sanitizer builds take every block from the general allocator, so that a
// use after free is still caught.
#pragma once
#include <cstddef>
#include <vector>

namespace mc::block_pool {

// A block of at least `size` bytes, aligned for any ordinary type.
void* Take(std::size_t size);
// Gives back a block that Take(size) returned, with the same size.
void Give(void* block, std::size_t size) noexcept;
// False in sanitizer builds, where every block comes from the allocator.
bool Enabled();

// An allocator on the pool, for the short lists that live and die with an
// object (its children, its components).
template <typename T>
struct Allocator {
  using value_type = T;
  Allocator() = default;
  template <typename U>
  Allocator(const Allocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(Take(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { Give(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const Allocator<U>&) const noexcept { return true; }
};

}  // namespace mc::block_pool

namespace mc {
template <typename T>
using PoolVector = std::vector<T, block_pool::Allocator<T>>;
}  // namespace mc
