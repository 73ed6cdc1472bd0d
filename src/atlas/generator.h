// A small random generator whose sequence is the same on every platform and
// with every standard library, so a table made from a seed is made the same
// bytes every run.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace startline::atlas {

class Generator {
 public:
  explicit Generator(std::uint64_t seed);
  // The seed of one table: its id, and the attempt when earlier ones failed.
  static std::uint64_t seed_for(std::string_view id, int attempt);

  std::uint64_t next();
  // A number in [0, n), without bias; n > 0.
  std::uint64_t below(std::uint64_t n);
  // A whole number in [lo, hi]; lo <= hi.
  long long between(long long lo, long long hi);
  // A number in [0, 1).
  double unit();
  bool chance(double p) { return unit() < p; }

  template <class T>
  void shuffle(std::vector<T>& v) {
    for (std::size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[below(i)]);
  }

 private:
  std::uint64_t s_[4];
};

}  // namespace startline::atlas
