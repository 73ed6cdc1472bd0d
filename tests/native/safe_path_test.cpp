// Relative paths from outside that must stay inside the folder they are joined to.
#include <gtest/gtest.h>

#include "platform/native/safe_path.h"

namespace startline::test_native {
namespace {

// Refused are the empty path, a leading slash, a backslash, a drive colon, control characters, an
// empty part ("a//b", "a/") and a part that is just "." or "..", even where the path would not
// leave the folder. Dots within a longer name, as in "a..b", are allowed.
TEST(StartFilePaths, OnlyPathsThatStayInsideTheirFolder) {
  struct Case {
    const char* path;
    bool safe;
  } cases[] = {
      {"config.lua", true},      {"UI/start/load/bg_in.jpg", true}, {".hidden/a..b", true},
      {"", false},               {"/etc/passwd", false},            {"../x", false},
      {"a/../../x", false},      {"a/..", false},                   {"a\\b", false},
      {"a//b", false},           {"a/", false},                     {"C:/x", false},
      {"a\nb", false},          {"./h.txt", false},                {"sub/./x.txt", false},
      {".", false},              {"a/.", false},                    {"a\x7f", false},
  };
  for (const auto& k : cases) EXPECT_EQ(native::is_safe_relative_path(k.path), k.safe) << k.path;
}

}  // namespace
}  // namespace startline::test_native
