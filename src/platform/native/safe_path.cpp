/*
 * Refuses a path at the first rule it breaks, testing the whole text before its pieces; `why` gets
 * that one reason and is left alone on success.
 */
#include "platform/native/safe_path.h"

namespace startline::native {

bool is_safe_relative_path(std::string_view path, std::string* why) {
  auto fail = [why](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (path.empty()) return fail("the path is empty");
  if (path.front() == '/') return fail("the path is absolute");
  if (path.find('\\') != std::string_view::npos) return fail("the path holds a backslash");
  if (path.size() >= 2 && path[1] == ':') return fail("the path begins with a drive");
  // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and count as a control byte
  // without the cast.
  for (char c : path)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return fail("the path holds a control character");
  std::size_t start = 0;
  while (true) {
    std::size_t end = path.find('/', start);
    std::string_view piece = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (piece.empty()) return fail("the path has an empty folder name");
    if (piece == "..") return fail("the path holds \"..\"");
    // "a/./b" names the file "a/b" names: two spellings would share one file.
    if (piece == ".") return fail("the path holds \".\"");
    if (end == std::string_view::npos) return true;
    // At most path.size(), which substr accepts: "a/" goes on at 2 and yields an empty piece,
    // refused above.
    start = end + 1;
  }
}

}  // namespace startline::native
