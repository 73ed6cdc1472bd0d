// Turning what the data-module reader gives into the typed tables, with a clear
// error for a value that does not have the table format.
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "atlas/tables.h"
#include "platform/script/value.h"

namespace startline::atlas {

// A module whose value is not a table of the format; the message names the
// module, the key and the row ("config/action/hair/12700: stand_up row 3:
// expected 8 numbers, found 7").
class AtlasFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A number written in the wrong form: a whole field with a decimal point, an
// animation offset without one, an icon offset that is not whole. The value is
// still taken; the checker reports these.
struct FormIssue {
  std::string key;  // "" for the table as a whole
  int row = 0;      // 1-based; 0 for the key as a whole
  std::string message;
};

// How a table writes its offsets: the animation tables with a decimal point,
// the icon atlases as whole numbers.
enum class OffsetForm { decimal, whole };

// Whether a number read for field `field` (0 to 7, in `AtlasFrame` order) is
// taken as it stands: no error and nothing to note.
bool in_written_form(std::size_t field, const script::Number& number, OffsetForm offsets);
// The record of eight numbers that were taken.
AtlasFrame frame_from_fields(const std::array<double, 8>& fields);

ActionTable action_table_from_value(const script::Value& value, const std::string& module,
                                    std::vector<FormIssue>* forms = nullptr);
IconAtlas icon_atlas_from_value(const script::Value& value, const std::string& module,
                                std::vector<FormIssue>* forms = nullptr);

}  // namespace startline::atlas
