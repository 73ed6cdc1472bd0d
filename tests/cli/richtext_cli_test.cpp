/*
 * Runs the command-line program through run_cli and compares its exit status and its standard
 * output, line by line, with exact JSON. The first test covers the options of richtext; the second
 * feeds the same markup to markup parse and richtext and expects one spelling of a number from
 * both.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/run_program.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using startline::testing_support::run_startline;

struct CliRun {
  int status = -1;
  std::vector<std::string> lines;
};

// Runs the CLI with these arguments; stdout split into lines.
CliRun run_cli(const std::vector<std::string>& args) {
  auto run = run_startline(args);
  CliRun r{run.exit_code, {}};
  // A final newline adds no empty line, but a blank line in the middle is kept: "a\n\nb\n" gives
  // "a", "", "b". Empty output gives no lines.
  for (std::size_t start = 0; start < run.out.size();) {
    std::size_t end = run.out.find('\n', start);
    if (end == std::string::npos) end = run.out.size();
    r.lines.push_back(run.out.substr(start, end - start));
    start = end + 1;
  }
  return r;
}

TEST(RichtextCommand, PrintsTheWidgetsElementsAsJsonLines) {
  // Tags restart at 1 for the first markup and for each --add. The size of 24 stays with the first
  // markup, while the added "x" has size 20 yet keeps the green and the outline. The link takes
  // the green but not the outline.
  CliRun r = run_cli({"richtext", "<COLOR VALUE=00FF00>go <HREF VALUE=http://a>here</HREF></COLOR><FACEGIF FRAME=2 />",
                   "--size", "24", "--outline", "000000:2", "--add", "x<RICHBTN IMG=UI/a.png />", "--add", "<BR>"});
  ASSERT_EQ(r.status, 0);
  EXPECT_THAT(
      r.lines,
      ElementsAre(
          R"({"kind":"text","tag":1,"color":[0,255,0],"opacity":255,"text":"go ","font":"UI/fonts1/simhei.ttf","size":24,"style":"outline","outline_color":[0,0,0],"outline_size":2})",
          R"({"kind":"text","tag":2,"color":[0,255,0],"opacity":255,"text":"here","font":"UI/fonts1/simhei.ttf","size":24,"style":"link","url":"http://a"})",
          R"({"kind":"custom","tag":3,"color":[255,255,255],"opacity":255,"armature":"Face","animation":"face2"})",
          R"({"kind":"text","tag":1,"color":[0,255,0],"opacity":255,"text":"x","font":"UI/fonts1/simhei.ttf","size":20,"style":"outline","outline_color":[0,0,0],"outline_size":2})",
          R"({"kind":"image","tag":2,"color":[255,255,255],"opacity":255,"image":"UI/a.png","url":"","texture_type":0})",
          R"({"kind":"newline","tag":1,"color":[255,255,255],"opacity":255})"));

  // The colour is read as hexadecimal pairs: 10, 20, 30 become 16, 32, 48.
  CliRun coloured = run_cli({"richtext", "plain", "--color", "102030", "--font", "UI/fonts1/kai.ttf"});
  ASSERT_EQ(coloured.status, 0);
  EXPECT_THAT(coloured.lines, ElementsAre(HasSubstr(R"("color":[16,32,48],"opacity":255,"text":"plain","font":"UI/fonts1/kai.ttf","size":20,"style":"plain")")));

  EXPECT_NE(run_cli({"richtext", "x", "--color", "red"}).status, 0);
  EXPECT_NE(run_cli({"richtext", "x", "--outline", "000000"}).status, 0);
}

// A SIZE prints the same in the record and in the element made of it.
TEST(RichtextCommand, PrintsNumbersAsMarkupParseDoes) {
  struct Case {
    const char* written;
    // Numbers go through a double. 0x200000000000011 is 2^57 + 17; doubles there are 32 apart, so
    // it rounds up to 2^57 + 32. 1e400 overflows, and 1e999 is a JSON number that overflows again
    // when read.
    const char* printed;
  } cases[] = {
      {"1e400", "1e999"},       {"-1e400", "-1e999"},
      {"-0", "-0"},             {"123456789012345", "123456789012345"},
      {"0x200000000000011", "144115188075855904"},
      {"12345678901234567890", "12345678901234567168"},
      {"1.5", "1.5"},           {"0.1", "0.1"},
  };
  for (const auto& c : cases) {
    const std::string markup = std::string("<FONT SIZE=") + c.written + ">t</FONT>";
    // The closing comma keeps a longer number with the same beginning from matching.
    const std::string size = std::string("\"size\":") + c.printed + ",";
    CliRun record = run_cli({"markup", "parse", markup});
    ASSERT_EQ(record.status, 0) << c.written;
    EXPECT_THAT(record.lines, ElementsAre(HasSubstr("{" + size))) << c.written;
    CliRun element = run_cli({"richtext", markup});
    ASSERT_EQ(element.status, 0) << c.written;
    EXPECT_THAT(element.lines, ElementsAre(HasSubstr(size))) << c.written;
  }
}

}  // namespace
