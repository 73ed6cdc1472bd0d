#include "platform/script/format.h"

namespace startline::script {

std::string format(std::string_view fmt, std::span<const Value>) { return std::string(fmt); }

}  // namespace startline::script
