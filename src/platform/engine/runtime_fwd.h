// For headers that take a runtime by reference or pointer only.
#pragma once

namespace startline::engine {

class Runtime;
struct RuntimeSettings;

}  // namespace startline::engine
