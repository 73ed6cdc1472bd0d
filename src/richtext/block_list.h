// BlockList: the parser's lists of records and lines.
#pragma once

#include <bit>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "richtext/large_buffer.h"

namespace startline::richtext {

// A list that grows in blocks, each twice the one before: appending never
// moves or copies what the list holds, and memory follows what it holds.
template <class T>
class BlockList {
 public:
  BlockList() = default;
  BlockList(BlockList&& other) noexcept
      : blocks_(std::exchange(other.blocks_, {})), size_(std::exchange(other.size_, 0)) {}
  BlockList& operator=(BlockList&& other) noexcept {
    if (this != &other) {
      release();
      blocks_ = std::exchange(other.blocks_, {});
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  ~BlockList() { release(); }

  std::size_t size() const { return size_; }
  T& operator[](std::size_t i) { return at(i); }
  const T& operator[](std::size_t i) const { return const_cast<BlockList*>(this)->at(i); }
  void shrink(std::size_t n) {
    if (n < size_) size_ = n;
  }
  void push_back(const T& item) {
    const std::size_t block = block_of(size_);
    if (block == blocks_.size()) {
      blocks_.push_back(static_cast<T*>(detail::allocate_large(capacity_of(block) * sizeof(T))));
    }
    new (blocks_[block] + (size_ - start_of(block))) T(item);
    ++size_;
  }

 private:
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  static constexpr std::size_t kFirst = 64;
  static std::size_t block_of(std::size_t i) { return static_cast<std::size_t>(std::bit_width(i / kFirst + 1)) - 1; }
  static std::size_t start_of(std::size_t block) { return kFirst * ((std::size_t{1} << block) - 1); }
  static std::size_t capacity_of(std::size_t block) { return kFirst << block; }
  T& at(std::size_t i) {
    const std::size_t block = block_of(i);
    return blocks_[block][i - start_of(block)];
  }
  void release() {
    for (std::size_t b = 0; b < blocks_.size(); ++b) detail::free_large(blocks_[b], capacity_of(b) * sizeof(T));
    blocks_.clear();
    size_ = 0;
  }

  std::vector<T*> blocks_;
  std::size_t size_ = 0;
};

}  // namespace startline::richtext
