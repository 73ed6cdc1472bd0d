/*
 * Implements the seeded generator: the constructor spreads one seed over four state words, and
 * `next` advances them. The other draws all go through `next`, so adding or reordering a draw
 * changes every value after it.
 */
#include "atlas/generator.h"

namespace startline::atlas {

namespace {
std::uint64_t splitmix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

Generator::Generator(std::uint64_t seed) {
  for (auto& s : s_) s = splitmix(seed);
}

std::uint64_t Generator::seed_for(std::string_view id, int attempt) {
  std::uint64_t h = 0xcbf29ce484222325ULL;  // FNV-1a
  for (unsigned char c : id) h = (h ^ c) * 0x100000001b3ULL;
  return h ^ (static_cast<std::uint64_t>(attempt) * 0x9e3779b97f4a7c15ULL);
}

std::uint64_t Generator::next() {  // xoshiro256**
  std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
  std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

std::uint64_t Generator::below(std::uint64_t n) {
  // The largest multiple of `n` that fits; draws from there up are repeated. For n = 10 the top
  // six values are rejected, leaving each remainder equally likely.
  std::uint64_t limit = ~0ULL - (~0ULL % n);
  std::uint64_t r;
  do r = next();
  while (r >= limit);
  return r % n;
}

long long Generator::between(long long lo, long long hi) {
  return lo + static_cast<long long>(below(static_cast<std::uint64_t>(hi - lo) + 1));
}

// Keeps the top 53 bits, which a double holds exactly, so the result stays below 1.
double Generator::unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

}  // namespace startline::atlas
