// Memory for the parser's large buffers. From 2 MiB up a buffer is mapped on
// its own and asked to be backed by huge pages where the system offers them:
// on a long text, first touches of fresh small pages would otherwise cost more
// than the parse itself. Smaller buffers come from the usual heap.
#pragma once

#include <cstddef>
#include <new>

namespace startline::richtext::detail {

void* allocate_large(std::size_t bytes);
void free_large(void* p, std::size_t bytes) noexcept;

template <class T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <class U>
  LargeAllocator(const LargeAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(allocate_large(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { free_large(p, n * sizeof(T)); }
  template <class U>
  friend bool operator==(const LargeAllocator&, const LargeAllocator<U>&) noexcept {
    return true;
  }
};

}  // namespace startline::richtext::detail
