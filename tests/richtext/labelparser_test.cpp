// The markup parser through its C++ interface: records, their field order and
// value types, and the error lines, one table of cases.
#include "richtext/labelparser.h"
#include "richtext/labelparser_steps.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace startline::richtext {
namespace {

// {name:value, ...} in field order; texts quoted, numbers and booleans bare.
std::string render(const ParseRecord& record) {
  std::string out = "{";
  // Goes through the fields as the record holds them, so the rendered text changes if two fields
  // swap places, and comparing texts checks the order too.
  record.for_each_field([&](std::string_view name, const RecordValue& value) {
    // The opening brace is the one character present at the start, so a comma goes in from the
    // second field on.
    if (out.size() > 1) out += ",";
    out.append(name).append(":");
    // Quotes inside a value are not escaped. The value a"b shows as "a"b", and a value made of two
    // quotes shows as four in a row.
    if (value.is_text()) out.append("\"").append(value.as_text()).append("\"");
    else out += script_value(value).to_text();
  });
  return out + "}";
}

// Owned texts, so nothing here depends on the parse result or the input once run returns.
struct Parsed {
  std::vector<std::string> records;
  std::vector<std::string> lines;
};

Parsed run(std::string_view text) {
  Parsed out;
  // The second argument receives each error line, without a script host being involved.
  ParseResult result = parse(text, [&](std::string_view line) { out.lines.emplace_back(line); });
  for (std::size_t i = 0; i < result.size(); ++i) out.records.push_back(render(result[i]));
  return out;
}

const std::string kNameLine = "labelparser # error: label name not found";
// The opening tag comes first and both tags appear as written, attributes included. Where the
// parser added its own tags they show as <COLOR> and </COLOR>.
std::string mismatch(const std::string& open, const std::string& closing) {
  return "labelparser # error: label can not match(" + open + ", " + closing + ")";
}

// One row of the tables below. The description goes into the failure message, as it is the
// quickest way to find the row.
struct Case {
  const char* what;
  // Text that does not stand inside tags gets <COLOR> and </COLOR> around it. For "plain<COLOR
  // VALUE=ff0000>rest" the added closing tag closes the inner run, so "rest" keeps its colour, and
  // the added opening tag is discarded at the end. A text that begins and ends with complete tags,
  // such as "<BR>lost<BR>", can go without, and then text outside every tag is dropped.
  std::string text;
  // An ordinary record has the tag's attributes in the order written, then labelname, then
  // content. A link record starts with the labelname of the tag around it, and the link's VALUE
  // becomes its url. Digits and true or false without quotes turn into numbers and booleans:
  // VALUE=0012 gives 12, while VALUE="0012" stays the text 0012.
  std::vector<std::string> records;
  // Empty unless a row gives lines, so a row that lists none also demands that nothing is
  // reported.
  std::vector<std::string> lines = {};
};

// One test body for two tables: the general cases and the links that hold other tags.
class ParseCases : public ::testing::TestWithParam<Case> {};

// Compares both lists in full, so a surplus record or line fails as surely as a missing one.
TEST_P(ParseCases, GivesRecordsAndLines) {
  const Case& c = GetParam();
  Parsed got = run(c.text);
  EXPECT_EQ(got.records, c.records) << c.what << ": " << c.text;
  EXPECT_EQ(got.lines, c.lines) << c.what << ": " << c.text;
}

// A tag is self-closing when it is exactly <BR>, ends in "/>" or has RICHBTN anywhere in it; "<BR
// >" and "<br>" are opening tags. A closing tag is compared with the innermost open one by name,
// in any case. On a mismatch the open tag is removed, its pending text is lost and the tag around
// it goes on: in "<COLOR VALUE=1>a<FONT>b</COLOR>c</COLOR>" the first </COLOR> meets FONT, "b" is
// dropped, and "c" is again a piece of the COLOR run.
const Case kCases[] = {
    {"empty text", "", {}},
    {"plain text", "hello world", {R"({labelname:"color",content:"hello world"})"}},
    {"a lone line break", "<BR>", {R"({labelname:"br"})"}},
    {"text between two line breaks is held by no tag", "<BR>lost<BR>", {R"({labelname:"br"})", R"({labelname:"br"})"}},
    {"two tags back to back are wrapped", "<BR><BR>", {R"({labelname:"br"})", R"({labelname:"br"})"}},
    {"plain text between two runs is dropped",
     "<COLOR VALUE=ff0000>red</COLOR>lost<COLOR VALUE=00ff00>green</COLOR>",
     {R"({value:"ff0000",labelname:"color",content:"red"})", R"({value:"00ff00",labelname:"color",content:"green"})"}},
    {"an unclosed COLOR run is closed by the wrapper",
     "plain<COLOR VALUE=ff0000>rest",
     {R"({labelname:"color",content:"plain"})", R"({value:"ff0000",labelname:"color",content:"rest"})"}},
    {"an unclosed font run does not match the wrapper",
     "plain<FONT SIZE=24>rest",
     {R"({labelname:"color",content:"plain"})"},
     {mismatch("<FONT SIZE=24>", "</COLOR>")}},
    {"attributes of outer tags do not carry inward",
     "<COLOR VALUE=ff0000><FONT SIZE=24>big</FONT></COLOR>",
     {R"({size:24,labelname:"font",content:"big"})"}},
    {"a link inside a coloured run",
     "<COLOR VALUE=ff0000>see <HREF VALUE=http://h/a>here</HREF> now</COLOR>",
     {R"({value:"ff0000",labelname:"color",content:"see "})",
      R"({labelname:"color",value:"ff0000",url:"http://h/a",content:"here"})",
      R"({value:"ff0000",labelname:"color",content:" now"})"}},
    {"two links separated by a comma",
     "<COLOR><HREF VALUE=a>A</HREF>,<HREF VALUE=b>B</HREF></COLOR>",
     {R"({labelname:"color",url:"a",content:"A"})", R"({labelname:"color",content:","})",
      R"({labelname:"color",url:"b",content:"B"})"}},
    {"a link with empty text", "x<HREF VALUE=a></HREF>", {R"({labelname:"color",content:"x"})",
                                                            R"({labelname:"color",url:"a",content:""})"}},
    {"a link takes no SIZE or NAME of its run",
     "<FONT SIZE=30 NAME=f.ttf><HREF VALUE=a>x</HREF></FONT>",
     {R"({labelname:"font",url:"a",content:"x"})"}},
    {"a SIZE on the link tag shows",
     "<FONT SIZE=30><HREF VALUE=a SIZE=18>x</HREF></FONT>",
     {R"({labelname:"font",size:18,url:"a",content:"x"})"}},
    {"a link tag without VALUE has no url", "<COLOR VALUE=1><HREF>x</HREF></COLOR>",
     {R"({labelname:"color",content:"x",value:1})"}},
    {"a closing tag in lower case matches", "<COLOR VALUE=ff0000>x</color>",
     {R"({value:"ff0000",labelname:"color",content:"x"})"}},
    {"a line break with an attribute is an opening tag", "a<BR CLEAR=1>b",
     {R"({labelname:"color",content:"a"})"}, {mismatch("<BR CLEAR=1>", "</COLOR>")}},
    {"a line break with a blank is an opening tag", "a<BR >b",
     {R"({labelname:"color",content:"a"})"}, {mismatch("<BR >", "</COLOR>")}},
    {"a line break ending in a slash is self-closing", "a<BR CLEAR=1 />b",
     {R"({labelname:"color",content:"a"})", R"({clear:1,labelname:"br"})", R"({labelname:"color",content:"b"})"}},
    {"a line break in lower case is an opening tag", "a<br>b",
     {R"({labelname:"color",content:"a"})"}, {mismatch("<br>", "</COLOR>")}},
    {"a closing RICHBTN closes the enclosing tag", "a<RICHBTN IMG=x.png></RICHBTN>b",
     {R"({labelname:"color",content:"a"})", R"({img:"x.png",labelname:"richbtn"})"},
     {mismatch("<COLOR>", "</RICHBTN>")}},
    {"RICHBTN anywhere, even in a value, makes a tag self-closing", "<FONT IMG=RICHBTN.png>",
     {R"({img:"RICHBTN.png",labelname:"font"})"}},
    {"a FRAME written before the slash keeps it", "<FACEGIF FRAME=3/>", {R"({frame:"3/",labelname:"facegif"})"}},
    {"a FRAME with a blank before the slash is a number", "<FACEGIF FRAME=3 />", {R"({frame:3,labelname:"facegif"})"}},
    {"HREF in an image path makes a link record", "<RICHBTN IMG=HREF.png VALUE=go />",
     {R"({labelname:"color",img:"HREF.png",url:"go",content:""})"}},
    {"a self-closing link inside a coloured run", "<COLOR VALUE=7>a<FACEGIF HREF=1 VALUE=u />b</COLOR>",
     {R"({value:7,labelname:"color",content:"a"})", R"({labelname:"color",href:1,value:7,url:"u",content:""})",
      R"({value:7,labelname:"color",content:"b"})"}},
    {"quoted digits stay text, unquoted lose their zeros",
     "<COLOR VALUE=\"0012\">a</COLOR><COLOR VALUE=0012>b</COLOR>",
     {R"({value:"0012",labelname:"color",content:"a"})", R"({value:12,labelname:"color",content:"b"})"}},
    {"booleans in any case", "<FONT A=TRUE b=tRuE c=False d='true'>x</FONT>",
     {R"({a:true,b:true,c:false,d:"true",labelname:"font",content:"x"})"}},
    {"quotes need not match nor stand at the ends", "<FONT A=x'a\"b\"y B=\"\" C='' D=\"'\">x</FONT>",
     {R"({a:"a"b",b:"""",c:"''",d:"'",labelname:"font",content:"x"})"}},
    {"a name given twice keeps the later value, in the first place", "<FONT SIZE=10 NAME=a size=20>x</FONT>",
     {R"({size:20,name:"a",labelname:"font",content:"x"})"}},
    {"a value holds everything after the first =", "<COLOR><HREF VALUE=http://h/?a=1&b==2>x</HREF></COLOR>",
     {R"({labelname:"color",url:"http://h/?a=1&b==2",content:"x"})"}},
    {"numbers: hexadecimal, exponents, signs",
     "<FONT A=0x1F B=0xff C=1e2 D=2.5E-1 E=-3 F=+4 G=-0.5 H=1e400 I=1e-400>x</FONT>",
     {R"({a:31,b:255,c:100,d:0.25,e:-3,f:4,g:-0.5,h:inf,i:0,labelname:"font",content:"x"})"}},
    {"not numbers", "<FONT A=0x B=0xZZ C=1e D=1. E=.5 F=0X1F G=1e+ H=-0x1 I=inf J=nan>x</FONT>",
     {R"({a:"0x",b:"0xZZ",c:"1e",d:"1.",e:".5",f:"0X1F",g:"1e+",h:"-0x1",i:"inf",j:"nan",labelname:"font",content:"x"})"}},
    {"names and values: underscores, no whitespace, stop at >",
     "<FONT my_attr=1,x=2\ty=a\"b\"c z= w=>x</FONT>",
     {R"({my_attr:"1,x=2",y:"b",labelname:"font",content:"x"})"}},
    {"labelname and content attributes never show in a text record",
     "<FONT LABELNAME=x CONTENT=y URL=z>t</FONT>",
     {R"({labelname:"font",content:"t",url:"z"})"}},
    {"a lone less-than sign is text", "1 <2", {R"({labelname:"color",content:"1 <2"})"}},
    {"a greater-than sign outside a tag is text", "a>b", {R"({labelname:"color",content:"a>b"})"}},
    {"a less-than sign with a greater-than sign later opens a tag", "1 < 2 and 3 > 2",
     {R"({labelname:"color",content:"1 "})"}, {mismatch("< 2 and 3 >", "</COLOR>")}},
    {"a closing tag with no letter prints both lines and drops the open tag's text", "a</->b",
     {}, {kNameLine, mismatch("<COLOR>", "</->")}},
    {"the same inside a named run", "<COLOR>a<FONT>b</->c</COLOR>",
     {R"({labelname:"color",content:"a"})", R"({labelname:"color",content:"c"})"},
     {kNameLine, mismatch("<FONT>", "</->")}},
    {"nested balanced brackets inside a tag", "<COLOR VALUE=<x>>in</COLOR>",
     {R"({value:"<x",labelname:"color",content:"in"})"}},
    {"a bracketed tag in text is one tag", "x<<a>b>y",
     {R"({labelname:"color",content:"x"})"}, {mismatch("<<a>b>", "</COLOR>")}},
    {"an unbalanced < before a tag stays text", "x<<a>y</a>",
     {R"({labelname:"color",content:"x<"})", R"({labelname:"a",content:"y"})"}},
    {"text after a closing tag that emptied the stack is dropped", "<COLOR>a</COLOR>lost<BR>",
     {R"({labelname:"color",content:"a"})", R"({labelname:"br"})"}},
    {"a closing tag with an empty stack is ignored", "<COLOR>a</COLOR></FONT>lost</COLOR>",
     {R"({labelname:"color",content:"a"})"}},
    {"a mismatch drops the inner text and the outer tag resumes", "<COLOR VALUE=1>a<FONT>b</COLOR>c</COLOR>",
     {R"({value:1,labelname:"color",content:"a"})", R"({value:1,labelname:"color",content:"c"})"},
     {mismatch("<FONT>", "</COLOR>")}},
    {"open tags left at the end are discarded", "<COLOR>a<FONT SIZE=2>b<BR>c",
     {R"({labelname:"color",content:"a"})", R"({size:2,labelname:"font",content:"b"})", R"({labelname:"br"})"},
     {mismatch("<FONT SIZE=2>", "</COLOR>")}},
    {"a tag ending the text after plain text", "<COLOR VALUE=1>a</COLOR>tail",
     {R"({value:1,labelname:"color",content:"a"})", R"({labelname:"color",content:"tail"})"}},
    {"a text made of one tag holding others is wrapped", "<A<B>>",
     {}, {mismatch("<A<B>>", "</COLOR>")}},
    {"two tags without a name count as alike", "<COLOR>x<->y</->z</COLOR>",
     {R"({labelname:"color",content:"x"})", R"({content:"y"})", R"({labelname:"color",content:"z"})"},
     {kNameLine, kNameLine, kNameLine}},
    {"a nameless tag closed by a named one", "a<>b", {R"({labelname:"color",content:"a"})"},
     {kNameLine, mismatch("<>", "</COLOR>")}},
    {"a nameless self-closing tag", "<-/>", {R"({})"}, {kNameLine, kNameLine, kNameLine}},
    {"the wrapper texts themselves", "<COLOR>", {}, {}},
    {"UTF-8 text passes through", "\xe4\xbd\xa0\xe5\xa5\xbd<BR>",
     {"{labelname:\"color\",content:\"\xe4\xbd\xa0\xe5\xa5\xbd\"}", R"({labelname:"br"})"}},
    {"tags may span lines", "<FONT\nSIZE=3\r\n>x</FONT>", {R"({size:3,labelname:"font",content:"x"})"}},
};

// Runs the body once for each row of the table, so a failing row does not stop the others.
INSTANTIATE_TEST_SUITE_P(Markup, ParseCases, ::testing::ValuesIn(kCases));

// Links that break the language's rules: the outcome is ours to choose, but
// nothing may fail and no unrelated record may be overwritten.
TEST(ParseMalformedLinks, StrayClosingLinkKeepsItsTextAndLeavesOtherRecords) {
  // The stray tag ends the piece "b" but does not close the COLOR run, so "c" follows as one more
  // piece of it, and no mismatch is reported.
  Parsed got = run("<COLOR>a<BR>b</HREF>c</COLOR>");
  EXPECT_THAT(got.records, ::testing::ElementsAre(R"({labelname:"color",content:"a"})", R"({labelname:"br"})",
                                                  R"({labelname:"color",content:"b"})",
                                                  R"({labelname:"color",content:"c"})"));
  EXPECT_TRUE(got.lines.empty());
}

TEST(ParseMalformedLinks, LinksAtTheTopLevelDoNotFail) {
  // With no tag around it, the link gives an ordinary record: its VALUE stays under value and
  // there is no url. The closing tag does not end it, so "y" comes out with the same attributes.
  EXPECT_THAT(run("<HREF VALUE=u>x</HREF>y<BR>").records,
              ::testing::ElementsAre(R"({value:"u",labelname:"href",content:"x"})",
                                     R"({value:"u",labelname:"href",content:"y"})", R"({labelname:"br"})"));
  // A self-closing link with no tag around it is its own link.
  EXPECT_THAT(run("<RICHBTN HREF=1 VALUE=u/>x<BR>").records,
              ::testing::ElementsAre(R"({labelname:"richbtn",href:1,value:"u/",url:"u/",content:""})",
                                     R"({labelname:"br"})"));
  // A closing link with nothing open gives neither a record nor a failure.
  EXPECT_THAT(run("</HREF>").records, ::testing::IsEmpty());
}

// A link whose text holds a tag breaks the language's rules; every piece
// still comes where it stands, the link's pieces as link records.
const Case kLinkCases[] = {
    {"a font run inside a link",
     "<COLOR VALUE=ff0000>Buy <HREF VALUE=item:7>the <FONT SIZE=30>big</FONT> sword</HREF> now</COLOR>",
     {R"({value:"ff0000",labelname:"color",content:"Buy "})",
      R"({labelname:"color",value:"ff0000",url:"item:7",content:"the "})",
      R"({size:30,labelname:"font",content:"big"})",
      R"({labelname:"color",value:"ff0000",url:"item:7",content:" sword"})",
      R"({value:"ff0000",labelname:"color",content:" now"})"}},
    {"a line break inside a link", "<COLOR VALUE=1>a<HREF VALUE=u>b<BR>c</HREF>d</COLOR>",
     {R"({value:1,labelname:"color",content:"a"})", R"({labelname:"color",value:1,url:"u",content:"b"})",
      R"({labelname:"br"})", R"({labelname:"color",value:1,url:"u",content:"c"})",
      R"({value:1,labelname:"color",content:"d"})"}},
    {"a link that begins with a line break", "a<HREF VALUE=u><BR>b</HREF>",
     {R"({labelname:"color",content:"a"})", R"({labelname:"color",url:"u",content:""})", R"({labelname:"br"})",
      R"({labelname:"color",url:"u",content:"b"})"}},
    {"two line breaks and an image inside a link",
     "<COLOR><HREF VALUE=u>a<BR><BR>b<RICHBTN IMG=i.png>c</HREF></COLOR>",
     {R"({labelname:"color",url:"u",content:"a"})", R"({labelname:"br"})", R"({labelname:"br"})",
      R"({labelname:"color",url:"u",content:"b"})", R"({img:"i.png",labelname:"richbtn"})",
      R"({labelname:"color",url:"u",content:"c"})"}},
    {"a link never closed has no text, and the run keeps its pieces", "<COLOR>a<HREF VALUE=u>b<BR>c</COLOR>",
     {R"({labelname:"color",content:"a"})", R"({labelname:"color",value:"u",url:"u"})",
      R"({labelname:"color",content:"b"})", R"({labelname:"br"})", R"({labelname:"color",content:"c"})"}},
    {"a second link after a link never closed", "<COLOR>a<HREF VALUE=u>b<BR>c<HREF VALUE=v>d</HREF>e</COLOR>",
     {R"({labelname:"color",content:"a"})", R"({labelname:"color",value:"u",url:"u"})",
      R"({labelname:"color",content:"b"})", R"({labelname:"br"})", R"({labelname:"color",content:"c"})",
      R"({labelname:"color",url:"v",content:"d"})", R"({labelname:"color",content:"e"})"}},
    {"links holding tags inside each other", "<COLOR>a<HREF VALUE=u>b<FONT>c<HREF VALUE=v>d<BR>e</HREF>f</FONT>g</HREF></COLOR>",
     {R"({labelname:"color",content:"a"})", R"({labelname:"color",url:"u",content:"b"})",
      R"({labelname:"font",content:"c"})", R"({labelname:"font",url:"v",content:"d"})", R"({labelname:"br"})",
      R"({labelname:"font",url:"v",content:"e"})", R"({labelname:"font",content:"f"})",
      R"({labelname:"color",url:"u",content:"g"})"},
     {}},
    {"a nameless tag inside a link", "<COLOR>a<HREF VALUE=u>b<->c</->d</HREF></COLOR>",
     {R"({labelname:"color",content:"a"})", R"({labelname:"color",url:"u",content:"b"})", R"({content:"c"})",
      R"({labelname:"color",url:"u",content:"d"})"},
     {kNameLine, kNameLine, kNameLine}},
    {"a mismatch inside a link", "<COLOR>a<HREF VALUE=u>b<FONT>c</COLOR>d</HREF></COLOR>",
     {R"({labelname:"color",content:"a"})", R"({labelname:"color",url:"u",content:"b"})",
      R"({labelname:"color",url:"u",content:"d"})"},
     {mismatch("<FONT>", "</COLOR>")}},
};

// A link is cut at each tag it holds. In the first row "the " and " sword" are link records with
// the colour of the run and the url item:7, while "big" between them is a plain font record
// without a url. A link that is never closed leaves one record with a url but no content, and the
// texts after it belong to the run around it. The suite needs a name of its own because it shares
// its test class with the first table.
INSTANTIATE_TEST_SUITE_P(LinkHoldingATag, ParseCases, ::testing::ValuesIn(kLinkCases));

// Each number is the double nearest to what is written, rounded once.
TEST(ParseValues, NumbersAreTheNearestDoubles) {
  // The digits go into the markup as they stand. For 0x200000000000011, which is 2^57 + 17,
  // neighbouring doubles lie 32 apart, so 17 rounds up. Rounding after each digit would lose the
  // inner 1 first, at 2^53 + 1, and then end at 2^57.
  struct Case {
    const char* written;
    double value;
  } cases[] = {
      {"0012", 12.0},
      {"1.50", 1.5},
      {"1e20", 1e20},
      {"123456789012345", 123456789012345.0},
      {"9007199254740993", 9007199254740992.0},  // 2^53 + 1 lies halfway; the even neighbour wins
      {"0x20000000000001", 9007199254740992.0},
      {"0x200000000000011", 144115188075855904.0},  // digit by digit it would come out 32 lower
      {"0xFFFFFFFFFFFFFFFF", 18446744073709551616.0},
      {"0x00000000000000000000000000001", 1.0},
      {"-0", -0.0},
  };
  for (const auto& c : cases) {
    // The text is one closed run, so it gives exactly one record, and A is looked up by its
    // lower-case name.
    ParseResult result = parse(std::string("<FONT A=") + c.written + ">x</FONT>");
    ASSERT_EQ(result.size(), 1u) << c.written;
    std::optional<RecordValue> a = result[0].get("a");
    // An absent field comes back as an empty optional, and a text that is no number stays text;
    // both must be ruled out before the number is read.
    ASSERT_TRUE(a && a->is_number()) << c.written;
    EXPECT_EQ(a->as_number(), c.value) << c.written;
    // -0.0 and 0.0 compare equal, so the sign of "-0" needs a check of its own.
    EXPECT_EQ(std::signbit(a->as_number()), std::signbit(c.value)) << c.written;
  }
}

TEST(ParseLines, LinesKnowHowManyRecordsCameBefore) {
  // "a" is the first record; </x> does not match FONT, so its line has one record before it and
  // "b" is lost. "c" becomes the second record when <-> opens, and the lines about that tag come
  // before "d" is added, hence the count of 2. With "e" there are four records.
  ParseResult result = parse("<COLOR>a<FONT>b</x>c<->d</->e</COLOR>");
  EXPECT_EQ(result.size(), 4u);
  std::vector<std::pair<std::size_t, std::string>> lines;
  for (std::size_t i = 0; i < result.message_count(); ++i)
    lines.emplace_back(result.message(i).records_before, result.message(i).line());
  using Line = std::pair<std::size_t, std::string>;
  // The nameless tag's name is looked up for the match and again for its record.
  EXPECT_THAT(lines, ::testing::ElementsAre(Line{1, mismatch("<FONT>", "</x>")}, Line{2, kNameLine},
                                            Line{2, kNameLine}, Line{2, kNameLine}));

  // The link's first piece moves into the link record; the lines stay after it.
  ParseResult in_link = parse("<COLOR>a<HREF VALUE=u>b<->c</->d</HREF></COLOR>");
  // "a", "b", "c" and "d", where "b" and "d" are the two pieces of the link.
  ASSERT_EQ(in_link.size(), 4u);
  ASSERT_EQ(in_link.message_count(), 3u);
  // All three lines concern the nameless tag, which comes after "a" and "b".
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(in_link.message(i).records_before, 2u);
}

// Records of one tag share its attributes, and a result outlives the text.
TEST(ParseResults, OutliveTheirText) {
  std::string text = "<COLOR VALUE=ff0000 SIZE=3>a<BR>b</COLOR>";
  ParseResult result = parse(text);
  // Overwrites the characters in place, as the length stays the same. A result that still pointed
  // into the text would now show "#" in its fields.
  text.assign(text.size(), '#');
  // Moving the result must keep its records readable too, so the checks use the moved one.
  ParseResult moved = std::move(result);
  ASSERT_EQ(moved.size(), 3u);
  EXPECT_EQ(render(moved[0]), R"({value:"ff0000",size:3,labelname:"color",content:"a"})");
  // The piece after the line break, whose attributes come from the same opening tag as those of
  // the first.
  EXPECT_EQ(render(moved[2]), R"({value:"ff0000",size:3,labelname:"color",content:"b"})");
}

// A tag with many attributes, some given twice, reads the same by name as in
// order: each name once, where it first stands, with the value given last.
TEST(ParseResults, ManyAttributesReadByName) {
  for (int given : {100, 3000}) {
    // Six names for every ten attributes: with 100 given there are 60 names, so a0 to a39 are
    // written twice and a40 to a59 once.
    const int names = given * 6 / 10;
    std::string tag = "<FONT";
    // Each value is its position in the tag. With 60 names, a0 is given as 0 and then again as 60.
    for (int i = 0; i < given; ++i) tag += " a" + std::to_string(i % names) + "=" + std::to_string(i);
    // Gives three records: "x", the line break and "y". The checks read the last one, which has
    // its attributes from the same tag as the first.
    ParseResult result = parse(tag + ">x<BR>y</FONT>");
    ASSERT_EQ(result.size(), 3u) << given;
    std::vector<std::string> fields;
    result[2].for_each_field([&](std::string_view name, const RecordValue& value) {
      fields.emplace_back(name);
      // The walk in order and the lookup by name must agree on every field.
      EXPECT_EQ(result[2].get(name), value) << name;
    });
    // The two more are labelname and content. With 60 names there are 62 fields, a59 at index 59,
    // labelname at 60 and content at 61; a repeated name adds no field.
    ASSERT_EQ(fields.size(), static_cast<std::size_t>(names + 2)) << given;
    EXPECT_EQ(fields[names - 1], "a" + std::to_string(names - 1)) << given;
    EXPECT_EQ(fields[names + 1], "content") << given;
    // a7 is written at 7 and again one full round later, so with 60 names the later value 67
    // counts.
    EXPECT_EQ(result[2].get("a7")->as_number(), names + 7.0) << given;
    // The last name comes around just once, since its second turn would be at 119, past the 100
    // given, so it keeps its first value.
    EXPECT_EQ(result[2].get("a" + std::to_string(names - 1))->as_number(), names - 1.0) << given;
    // One past the last name was never written, and must be reported as absent.
    EXPECT_FALSE(result[2].get("a" + std::to_string(names))) << given;
  }
}

// Guards against costs that grow with nesting. A parser that called itself for each bracket would
// go 200,000 calls deep, and one that searched to the end from each of them would need about 20
// billion steps.
TEST(ParseScale, LongRunsOfBracketsParse) {
  const std::size_t n = 200000;
  // With no ">" anywhere no tag can form, so the whole run is the content of a single record.
  Parsed lone = run(std::string(n, '<'));
  ASSERT_EQ(lone.records.size(), 1u);
  // The record's length is that of an empty one plus all n brackets, so none was lost.
  EXPECT_EQ(lone.records[0].size(), n + std::string(R"({labelname:"color",content:""})").size());

  // The brackets balance, so all 400,000 characters form one tag. It has no letter and therefore
  // no name, and it is still open when the added </COLOR> arrives: the mismatch drops "y" and
  // leaves "x" as the one record.
  std::string nested = "x" + std::string(n, '<') + std::string(n, '>') + "y";
  Parsed deep = run(nested);
  EXPECT_THAT(deep.records, ::testing::ElementsAre(R"({labelname:"color",content:"x"})"));
  // The tag starts after the "x", at index 1, and the line has to quote it whole.
  EXPECT_THAT(deep.lines, ::testing::ElementsAre(kNameLine, mismatch(nested.substr(1, 2 * n), "</COLOR>")));
}

}  // namespace
}  // namespace startline::richtext
