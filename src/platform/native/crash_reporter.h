// The crash reporter: a global function that appends each script error it is
// given to a log file in the writable directory.
#pragma once

#include "platform/engine/runtime_fwd.h"

namespace startline::native {

inline constexpr const char* kCrashReporterGlobal = "reportScriptException";
inline constexpr const char* kCrashReportFile = "crash_reports.log";

// Defines `reportScriptException(message, traceback)`.
void install_crash_reporter(engine::Runtime& runtime);

}  // namespace startline::native
