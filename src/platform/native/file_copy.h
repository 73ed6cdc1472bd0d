// Writing files so that a reader never sees half of one: the bytes go to a
// temporary file beside the target, which is renamed into place when complete.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace startline::native {

// Copies `source` to `target`, replacing what is there only when the whole
// copy succeeded. Creates the target's missing folders.
bool copy_file_atomic(const std::string& source, const std::string& target, std::string* error);

// Copies what `read(buffer, size)` gives (a count, 0 at the end, negative on
// error) to `target` the same way.
bool write_stream_atomic(const std::string& target, const std::function<long long(char*, std::size_t)>& read,
                         std::string* error);

}  // namespace startline::native
