// The rows of loaded tables as one flat, selectable list (internal to the
// checker and the synthesizer).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "atlas/catalogue.h"
#include "atlas/checker.h"

namespace startline::atlas {

struct RowView {
  const std::string* table = nullptr;  // the table's id
  const std::string* key = nullptr;    // "stand_up", "i10251"
  std::optional<AnimationKey> anim;
  int item = 0;
  int position = 1;                    // 1-based in its list
  int list = 0;                        // index of its list in the table
  const AtlasFrame* frame = nullptr;

  double value(Measure m) const { return measure(m, *frame, item, position); }
};

struct ListView {
  const std::string* table = nullptr;
  std::string key;
  std::optional<AnimationKey> anim;
  int item = 0;
  std::vector<RowView> rows;
};

// The lists of a table in the module's order (an icon atlas: one list per item).
std::vector<ListView> lists_of(const LoadedTable& table);

}  // namespace startline::atlas
