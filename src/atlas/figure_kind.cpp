/*
 * Keeps statement parsers in a map by name: adding a name twice throws, while looking up an
 * unknown one gives null.
 */
#include "atlas/figure_kind.h"

#include <stdexcept>

namespace startline::atlas {

void KindRegistry::add(const std::string& name, StatementParser parser) {
  if (!kinds_.emplace(name, std::move(parser)).second)
    throw std::logic_error("two kinds of figure statement are named '" + name + "'");
}

const StatementParser* KindRegistry::find(const std::string& name) const {
  auto it = kinds_.find(name);
  return it == kinds_.end() ? nullptr : &it->second;
}

}  // namespace startline::atlas
