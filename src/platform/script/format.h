// Printf-style formatting of values, as the host's string formatting does it:
// %d %i %u %c %x %X %o %e %E %f %F %g %G %a %A %q %s %%, with flags, widths and
// precisions. A wrong or missing argument is a ScriptError, never a crash.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/script/value.h"

namespace startline::script {

std::string format(std::string_view fmt, std::span<const Value> args);

}  // namespace startline::script
