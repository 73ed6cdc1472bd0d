// Packing pictures on a page: rectangles at least `gap` apart, inside a box,
// some of them placed beforehand (internal to the synthesizer).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace startline::atlas {

struct PackItem {
  int extent_x = 0, extent_y = 0;
  std::optional<int> x, y;  // placed beforehand at this corner
};

struct PackBox {
  int x0 = 0, y0 = 0;       // no picture starts before these
  int x_end = 2048, y_end = 2048;  // nor ends after these
  std::optional<int> x_max, y_max;  // nor starts after these
  int gap = 2;
};

// The corner of each item, or nothing when they do not all fit. Items without
// a place are packed in the order given, each where it leaves the least room
// on its shorter side (ties: toward the box's first corner).
std::optional<std::vector<std::pair<int, int>>> pack(const PackBox& box, const std::vector<PackItem>& items);

}  // namespace startline::atlas
