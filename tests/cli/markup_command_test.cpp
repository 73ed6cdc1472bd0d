// startline markup parse, run as a program: JSON lines in record order with
// the parser's error lines where they fell, from an argument, a file or stdin.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/run_program.h"

namespace {

using startline::testing_support::ProgramRun;
using startline::testing_support::run_startline;
using startline::testing_support::ScratchDir;
using startline::testing_support::write_file;

// Runs the markup parse command as a program and compares its output byte for byte with the
// expected JSON lines. This text and the lines below it are shared by the tests for an argument, a
// file and standard input, which must agree. The other tests cover value types, repeated
// attributes, bad bytes and failing input or output.
const char* kMarkup = "a<FONT SIZE=24 A=TRUE B=0.5 C=\"007\">b</COLOR>kept<COLOR><HREF VALUE=u>\xe9\x93\xbe</HREF>";
// The closing COLOR does not match the open FONT, so an error line takes the place of b and its
// attributes, and parsing goes on with kept. The VALUE of HREF comes out as url.
const char* kExpected =
    "{\"labelname\":\"color\",\"content\":\"a\"}\n"
    "labelparser # error: label can not match(<FONT SIZE=24 A=TRUE B=0.5 C=\"007\">, </COLOR>)\n"
    "{\"labelname\":\"color\",\"content\":\"kept\"}\n"
    "{\"labelname\":\"color\",\"url\":\"u\",\"content\":\"\xe9\x93\xbe\"}\n";

TEST(MarkupParseCommand, PrintsRecordsAsJsonLinesWithErrorLinesInPlace) {
  ProgramRun r = run_startline({"markup", "parse", kMarkup});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, kExpected);

  ProgramRun typed = run_startline({"markup", "parse", "<FONT SIZE=24 A=TRUE B=0.5 C=\"007\">b</FONT>"});
  // Unquoted 24, TRUE and 0.5 become a number, a boolean and a number; the quoted 007 stays text
  // and keeps its zeros.
  EXPECT_EQ(typed.out, "{\"size\":24,\"a\":true,\"b\":0.5,\"c\":\"007\",\"labelname\":\"font\",\"content\":\"b\"}\n");
}

TEST(MarkupParseCommand, ReadsAFileOrStandardInput) {
  ScratchDir dir("markup");
  write_file(dir.path() / "markup.txt", kMarkup);
  EXPECT_EQ(run_startline({"markup", "parse", "--file", (dir.path() / "markup.txt").string()}).out, kExpected);
  EXPECT_EQ(run_startline({"markup", "parse", "-"}, kMarkup).out, kExpected);
  EXPECT_EQ(run_startline({"markup", "parse", "--file", "-"}, kMarkup).out, kExpected);
}

TEST(MarkupParseCommand, RepeatsEachTagsAttributesOnEveryRecordAndSaysSo) {
  // BR splits the text of COLOR into two records, and both carry its value and size.
  ProgramRun r = run_startline({"markup", "parse", "<COLOR VALUE=ff0000 SIZE=2>a<BR>b\x01\"\\</COLOR>"});
  EXPECT_EQ(r.out,
            "{\"value\":\"ff0000\",\"size\":2,\"labelname\":\"color\",\"content\":\"a\"}\n"
            "{\"labelname\":\"br\"}\n"
            "{\"value\":\"ff0000\",\"size\":2,\"labelname\":\"color\",\"content\":\"b\\u0001\\\"\\\\\"}\n");
  // The literal is split before b because b is a hex digit and would be read as part of the
  // escape. Each of the three bad bytes gives its own replacement character.
  ProgramRun bad_bytes = run_startline({"markup", "parse", "a\xff\xe9\x93" "b"});
  EXPECT_EQ(bad_bytes.out, "{\"labelname\":\"color\",\"content\":\"a\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" "b\"}\n");
  EXPECT_THAT(run_startline({"markup", "parse", "--help"}).out, ::testing::HasSubstr("repeated"));
}

// Output that cannot be written fails the command, for records and elements alike.
TEST(MarkupParseCommand, OutputThatCannotBeWrittenFails) {
  for (const char* command : {" markup parse '<COLOR>x</COLOR>'", " richtext x"}) {
    // Writes to /dev/full fail for lack of space, and exec replaces the shell, so the exit code is
    // the program's own.
    ProgramRun r = startline::testing_support::run_program(
        "sh", {"-c", std::string("exec ") + STARTLINE_CLI + command + " > /dev/full"});
    EXPECT_EQ(r.exit_code, 1) << command;
    EXPECT_THAT(r.err, ::testing::HasSubstr("cannot write")) << command;
  }
}

TEST(MarkupParseCommand, EmptyTextGivesNothingAndBadInputFails) {
  ProgramRun empty = run_startline({"markup", "parse", ""});
  EXPECT_EQ(empty.exit_code, 0);
  // An empty argument is valid input with no records, whereas leaving the argument out, as in the
  // last check, is an error.
  EXPECT_EQ(empty.out, "");
  EXPECT_NE(run_startline({"markup", "parse", "--file", "/nonexistent/markup.txt"}).exit_code, 0);
  EXPECT_NE(run_startline({"markup", "parse"}).exit_code, 0);
}

}  // namespace
