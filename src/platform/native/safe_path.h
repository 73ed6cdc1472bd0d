// Relative paths that come from outside (a start-file path of a server
// manifest, a zip entry, a file to publish, a request to the server) and must
// stay inside the folder they are joined to. One rule for all of them.
#pragma once

#include <string>
#include <string_view>

namespace startline::native {

// True for a path with "/" between folders that cannot leave the folder it is
// joined to and has one spelling only: not empty, not absolute, no ".." or "."
// piece, no backslash, no empty piece ("a//b", a trailing "/"), no drive
// prefix ("C:"), no control bytes. Otherwise false with the reason in `why`.
bool is_safe_relative_path(std::string_view path, std::string* why = nullptr);

}  // namespace startline::native
