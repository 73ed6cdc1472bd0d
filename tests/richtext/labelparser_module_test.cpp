// The labelparser module as scripts see it: loading by either path, `parse`
// through the host with its lines on the plain print, and the exposed steps.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/script/error.h"
#include "platform/script/host.h"
#include "platform/script/make.h"
#include "richtext/labelparser.h"
#include "richtext/labelparser_steps.h"

namespace startline::richtext {
namespace {

using script::Value;

// A host of its own for each test, with the module already loaded. The two print sinks fill
// separate lists, so a test can tell which of the prints a line went through.
class LabelparserModule : public ::testing::Test {
 protected:
  // Registration has to come before the require, which could not find the module otherwise.
  LabelparserModule() {
    register_labelparser(host);
    host.set_print_sink([this](std::string_view line) { printed.emplace_back(line); });
    host.set_release_print_sink([this](std::string_view line) { release_printed.emplace_back(line); });
    module = host.require("framework.extends.labelparser");
  }

  Value call(const char* fn, std::initializer_list<Value> args) { return host.call(module.get(Value(fn)), args); }

  script::Host host;
  Value module;
  std::vector<std::string> printed;
  std::vector<std::string> release_printed;
};

// The dotted and the slashed path are two keys in the host's cache, so both must be loaded and
// offer the full set of functions. Asking again under the same key gives back the very same table.
TEST_F(LabelparserModule, LoadsUnderBothPathsAsSeparateCacheEntries) {
  Value by_slashes = host.require("framework/extends/labelparser");
  ASSERT_TRUE(by_slashes.is_table());
  EXPECT_TRUE(host.is_loaded("framework.extends.labelparser"));
  EXPECT_TRUE(host.is_loaded("framework/extends/labelparser"));
  for (const char* fn : {"parse", "disposeLabelHead", "disposeLabelTail", "disposeLabelSelfClosing", "checkLabelMatch",
                         "parseLabelWithContent", "parseLabelname", "parseLabelHead", "parseinsertLabelHead",
                         "peekstack", "pushstack", "popstack"}) {
    EXPECT_TRUE(module.get(Value(fn)).is_function()) << fn;
    EXPECT_TRUE(by_slashes.get(Value(fn)).is_function()) << fn;
  }
  EXPECT_EQ(host.require("framework.extends.labelparser").table_ptr(), module.table_ptr());
}

TEST_F(LabelparserModule, ParseReturnsRecordTablesAndPrintsThroughThePlainPrint) {
  // The text is not enclosed in a tag, so the parser puts <COLOR> and </COLOR> around it. "a"
  // becomes a record when the FONT tag opens; the added </COLOR> then meets the open FONT, which
  // gives the error line and drops "b".
  Value list = call("parse", {Value("a<FONT SIZE=2>b")});
  ASSERT_TRUE(list.is_table());
  ASSERT_EQ(list.as_table().length(), 1u);
  Value record = list.get(Value(1));
  EXPECT_EQ(record.get(Value("labelname")), Value("color"));
  EXPECT_EQ(record.get(Value("content")), Value("a"));
  EXPECT_EQ(printed, std::vector<std::string>{"labelparser # error: label can not match(<FONT SIZE=2>, </COLOR>)"});
  EXPECT_TRUE(release_printed.empty());
}

// Scripts read each field of a record as the record's table of fields has it.
TEST_F(LabelparserModule, ParsedRecordsReadLikeTheirTables) {
  // Covers the value types and tag kinds at once: digits kept as text, a long number, a link with
  // a line break in it, a self-closing tag, and a boolean, a hexadecimal, a negative and a quoted
  // value.
  const std::string text =
      "<COLOR VALUE=ff0000 SIZE=123456789012345>a<HREF VALUE=u LABELNAME=x>b<BR>c</HREF><FACEGIF FRAME=3/>"
      "<FONT A=TRUE B=0x10 C=-0.5 D='q'>d</FONT></COLOR>";
  Value list = call("parse", {Value(text)});
  // The same text through the C++ interface serves as the reference, field by field.
  ParseResult expected = parse(text);
  ASSERT_EQ(list.as_table().length(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Script lists count from 1, the C++ result from 0.
    Value record = list.get(Value(static_cast<long>(i + 1)));
    for (const auto& [key, value] : record_table(expected[i])->entries()) {
      EXPECT_EQ(record.get(key), value) << i << " " << key.to_text();
      // Two equal values could still print differently, so the texts are compared as well.
      EXPECT_EQ(record.get(key).to_text(), value.to_text()) << i << " " << key.to_text();
    }
    for (const char* absent : {"nothing", "url"}) {
      // Link records do have a url, so the nil check applies just where the reference lacks the
      // field.
      if (!expected[i].get(absent)) {
        EXPECT_TRUE(record.get(Value(absent)).is_nil()) << i << " " << absent;
      }
    }
  }
  // All fifteen digits must show; a shorter number format would turn this into an exponent.
  EXPECT_EQ(list.get(Value(1)).get(Value("size")).to_text(), "123456789012345");
}

// A number is taken as its text, so 42 parses like "42". A missing argument or a table raises
// instead.
TEST_F(LabelparserModule, ParseTakesNumbersAsTextAndRefusesOtherValues) {
  Value list = call("parse", {Value(42)});
  EXPECT_EQ(list.get(Value(1)).get(Value("content")), Value("42"));
  EXPECT_THROW(call("parse", {}), script::ScriptError);
  EXPECT_THROW(call("parse", {script::record({})}), script::ScriptError);
}

TEST_F(LabelparserModule, NameAndMatchSteps) {
  // The name starts at the first letter, so the slash is skipped, and it comes back in lower case.
  EXPECT_EQ(call("parseLabelname", {Value("</Color x=1>")}), Value("color"));
  // With no letter in the tag there is no name: the result is nil and one line is printed, not an
  // error raised.
  EXPECT_TRUE(call("parseLabelname", {Value("<->")}).is_nil());
  EXPECT_EQ(printed, std::vector<std::string>{"labelparser # error: label name not found"});
  // Just the names are compared, without regard to case; attributes play no part.
  EXPECT_EQ(call("checkLabelMatch", {Value("<COLOR VALUE=1>"), Value("</color>")}), Value(true));
  EXPECT_EQ(call("checkLabelMatch", {Value("<FONT>"), Value("</COLOR>")}), Value(false));
}

TEST_F(LabelparserModule, AttributeAndRecordSteps) {
  // Attribute names become lower case, and digits without quotes become a number.
  Value head = call("parseLabelHead", {Value("<FONT SIZE=2 NAME='a b'>")});
  EXPECT_EQ(head.get(Value("size")), Value(2));
  EXPECT_EQ(head.get(Value("name")), Value("'a"));  // a value stops at whitespace, quoted or not

  // The tag's attributes go into the record it is given, which is also returned. SIZE replaces 9
  // by 3 where size already stands, and VALUE, being new, goes to the end. The order matters
  // because records are compared entry by entry.
  Value record = script::record({{"labelname", Value("color")}, {"size", Value(9)}});
  Value same = call("parseinsertLabelHead", {record, Value("<HREF SIZE=3 VALUE=u>")});
  EXPECT_EQ(same.table_ptr(), record.table_ptr());
  auto entries = record.as_table().entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1].first, Value("size"));
  EXPECT_EQ(entries[1].second, Value(3));
  EXPECT_EQ(entries[2].second, Value("u"));

  // An opening tag with empty text gives no record at all. With the last argument true the tag is
  // self-closing: it gives a record even so, and the text passed along is ignored.
  EXPECT_TRUE(call("parseLabelWithContent", {Value("<FONT SIZE=2>"), Value(""), Value(false)}).is_nil());
  Value text = call("parseLabelWithContent", {Value("<FONT SIZE=2>"), Value("x"), Value(false)});
  EXPECT_EQ(text.get(Value("content")), Value("x"));
  Value closed = call("parseLabelWithContent", {Value("<BR>"), Value("x"), Value(true)});
  EXPECT_EQ(closed.get(Value("labelname")), Value("br"));
  EXPECT_TRUE(closed.get(Value("content")).is_nil());
}

TEST_F(LabelparserModule, StackSteps) {
  Value stack = script::array({});
  // Looking at or popping an empty stack gives nil, not an error.
  EXPECT_TRUE(call("peekstack", {stack}).is_nil());
  EXPECT_TRUE(call("popstack", {stack}).is_nil());
  Value entry = script::record({{"labelhead", Value("<COLOR>")}, {"endindex", Value(7)}});
  call("pushstack", {stack, entry});
  // Peeking leaves the entry in place and both steps hand back the table itself, not a copy of it.
  EXPECT_EQ(call("peekstack", {stack}).table_ptr(), entry.table_ptr());
  EXPECT_EQ(call("popstack", {stack}).table_ptr(), entry.table_ptr());
  EXPECT_EQ(stack.as_table().length(), 0u);
}

// Driving the exposed steps by hand over a text gives what `parse` gives.
TEST_F(LabelparserModule, DisposeStepsReproduceParse) {
  // Each tag occurs once in the text, which the find below depends on.
  const std::string text = "<COLOR VALUE=1>a<HREF VALUE=u>b</HREF><BR>c</COLOR>";
  Value stack = script::array({});
  Value records = script::array({});
  struct Tag {
    const char* step;
    std::string tag;
  };
  const Tag tags[] = {{"disposeLabelHead", "<COLOR VALUE=1>"},
                      {"disposeLabelHead", "<HREF VALUE=u>"},
                      {"disposeLabelTail", "</HREF>"},
                      {"disposeLabelSelfClosing", "<BR>"},
                      {"disposeLabelTail", "</COLOR>"}};
  for (const Tag& t : tags) {
    // The steps take the first and last position of the tag, both included. "<COLOR VALUE=1>" has
    // 15 characters and so runs from 1 to 15, the endindex checked below; "<HREF VALUE=u>" follows
    // the "a" and runs from 17 to 30.
    std::size_t first = text.find(t.tag) + 1;  // positions count from 1
    std::size_t last = first + t.tag.size() - 1;
    call(t.step, {stack, records, Value(text), Value(t.tag), Value(first), Value(last), Value(false)});
    if (t.tag == "<COLOR VALUE=1>") {
      Value top = call("peekstack", {stack});
      EXPECT_EQ(top.get(Value("labelhead")), Value("<COLOR VALUE=1>"));
      EXPECT_EQ(top.get(Value("endindex")), Value(15));
    }
  }
  // The last closing tag took the outermost entry off, so nothing is left open.
  EXPECT_EQ(stack.as_table().length(), 0u);

  ParseResult expected = parse(text);
  auto got = records.as_table().list();
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    // Entries are compared by position, so the steps must also store the fields in the same order
    // as the parser.
    auto want = record_table(expected[i])->entries();
    auto have = got[i].as_table().entries();
    ASSERT_EQ(have.size(), want.size()) << i;
    for (std::size_t k = 0; k < want.size(); ++k) {
      EXPECT_EQ(have[k].first, want[k].first) << i;
      EXPECT_EQ(have[k].second, want[k].second) << i;
    }
  }
  EXPECT_TRUE(printed.empty());
}

TEST_F(LabelparserModule, DisposeStepsRefuseMalformedArguments) {
  Value records = script::array({});
  // Three kinds of bad argument: nil in place of the stack, a stack whose entry is a text and not
  // a table, and a position given as a word. Each must raise a script error.
  EXPECT_THROW(call("disposeLabelHead", {Value(), records, Value("x"), Value("<A>"), Value(1), Value(3)}),
               script::ScriptError);
  Value bad_stack = script::array({Value("not an entry")});
  EXPECT_THROW(call("disposeLabelHead", {bad_stack, records, Value("x"), Value("<A>"), Value(1), Value(3)}),
               script::ScriptError);
  EXPECT_THROW(call("disposeLabelTail", {script::array({}), records, Value("x"), Value("</A>"), Value("one"), Value(3)}),
               script::ScriptError);
}

}  // namespace
}  // namespace startline::richtext
