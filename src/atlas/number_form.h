// How the tables write their numbers.
#pragma once

#include <string>

namespace startline::atlas {

// An animation table's offset: the shortest text that reads back as the same
// value and keeps at least one decimal ("2.0", "16.5", "-0.05", "10.25"); zero
// is "0.0", never signed.
std::string offset_text(double value);

// A whole field, or an icon atlas's offset: digits with a sign where negative.
std::string whole_text(long long value);

// True when `value` is a whole number that `whole_text` can write.
bool is_whole(double value);

}  // namespace startline::atlas
