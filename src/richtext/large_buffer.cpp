/*
 * Chooses between heap and mapping by byte count alone where huge pages can be requested, so
 * free_large must get the same count that allocate_large got.
 */
#include "richtext/large_buffer.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace startline::richtext::detail {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Rounds up: 3 MiB becomes 4 MiB, and an exact multiple stays as it is.
std::size_t whole_pages(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

#if defined(__linux__) && defined(MADV_HUGEPAGE)

void* allocate_large(std::size_t bytes) {
  if (bytes < kHugePage) return ::operator new(bytes);
  // Keeps the rounding and the spare page below from wrapping around.
  if (bytes > static_cast<std::size_t>(-1) - 2 * kHugePage) throw std::bad_alloc();
  // Mapped with room to spare, then trimmed to a start on a huge-page boundary.
  const std::size_t size = whole_pages(bytes);
  void* mapped = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) ::munmap(mapped, aligned - start);
  // Both trims add up to one huge page. A mapping that starts 0.5 MiB past a boundary loses 1.5
  // MiB in front and 0.5 MiB behind.
  if (const std::size_t tail = kHugePage - (aligned - start)) ::munmap(reinterpret_cast<void*>(aligned + size), tail);
  ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void free_large(void* p, std::size_t bytes) noexcept {
  if (!p) return;
  if (bytes < kHugePage) ::operator delete(p);
  else ::munmap(p, whole_pages(bytes));
}

#else

void* allocate_large(std::size_t bytes) { return ::operator new(bytes); }
void free_large(void* p, std::size_t) noexcept { ::operator delete(p); }

#endif

}  // namespace startline::richtext::detail
