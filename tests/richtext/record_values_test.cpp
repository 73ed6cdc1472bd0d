/*
 * Checks the conversions between script values and text, numbers and colours, using tables of
 * inputs with the exact results expected. Whole and fractional numbers are written out through
 * text_form and number_text and must agree, while number_form covers the way back from text. These
 * tests use neither a widget nor a script host, so a failure here points at the conversions
 * themselves.
 */
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "richtext/record_values.h"

namespace startline::richtext {
namespace {

using script::Value;

// The string "0012" keeps its zeros because text passes through unchanged, while the number 12 has
// none to keep. A nil value gives empty text.
TEST(TextForm, GivesWholeNumbersWithoutAPointAndFractionsWithoutTrailingZeros) {
  struct Case {
    Value in;
    const char* out;
  } cases[] = {
      {Value("0012"), "0012"},  {Value(3.0), "3"},          {Value::integer(12), "12"}, {Value(1.50), "1.5"},
      {Value(-0.25), "-0.25"},  {Value(16777215.0), "16777215"}, {Value(true), "true"},  {Value(false), "false"},
      {Value(), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(text_form(c.in), c.out) << c.out;
}

// Whole numbers keep every digit; other numbers take the shortest text that
// reads back as the same double.
TEST(TextForm, WritesWholeNumbersInFullAndOthersShortest) {
  struct Case {
    double in;
    const char* out;
  } cases[] = {
      {123456789012345.0, "123456789012345"},            // 15 digits
      {1234567890123456.0, "1234567890123456"},          // 16
      {12345678901234567.0, "12345678901234568"},        // 17: the nearest double
      {9007199254740993.0, "9007199254740992"},          // 2^53 + 1 is no double
      {12345678901234567890.0, "12345678901234567168"},  // 20
      {1e20, "100000000000000000000"},
      {-0.0, "-0"},
      {0.1, "0.1"},
      {1.0 / 3, "0.3333333333333333"},
      {2.5e-7, "2.5e-07"},
      {-1234.5678, "-1234.5678"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_form(Value(c.in)), c.out) << c.out;
    EXPECT_EQ(number_text(c.in), c.out) << c.out;
  }
}

TEST(NumberForm, ReadsNumeralsAndRefusesTheRest) {
  EXPECT_EQ(number_form(Value(24.0)), 24.0);
  EXPECT_EQ(number_form(Value("24")), 24.0);
  EXPECT_EQ(number_form(Value(" 1.5e1 ")), 15.0);
  EXPECT_EQ(number_form(Value("0x1F")), 31.0);
  EXPECT_EQ(number_form(Value("-.5")), -0.5);
  // The value is 2^57 + 17, where neighbouring doubles lie 32 apart, so one rounding goes up to
  // 2^57 + 32. Rounding digit by digit would lose the first trailing 1 (2^53 + 1 becomes 2^53) and
  // end at 2^57.
  EXPECT_EQ(number_form(Value("0x200000000000011")), 144115188075855904.0);  // rounded once
  // 300 hexadecimal digits are 1200 bits, beyond the range of a double. Such a numeral still
  // counts as a number and gives infinity.
  EXPECT_EQ(number_form(Value("0x" + std::string(300, 'f'))), std::numeric_limits<double>::infinity());
  for (const char* bad : {"", "big", "24px", "0x", "1e", "--1", "."}) EXPECT_FALSE(number_form(Value(bad))) << bad;
  EXPECT_FALSE(number_form(Value(true)));
  EXPECT_FALSE(number_form(Value()));
}

// The length picks the form: six digits are opaque, eight start with the opacity, so "80FF0000" is
// red at 0x80 = 128. Refused text has opacity 255, which tells it apart from "00000000", a valid
// colour with opacity 0. Signs and blanks are refused even where the length is right.
TEST(ColorParse, ReadsSixAndEightDigitFormsAndGivesOpaqueBlackOtherwise) {
  struct Case {
    const char* in;
    ParsedColor out;
  } cases[] = {
      {"FF0000", {{255, 0, 0}, 255}},
      {"00ff7f", {{0, 255, 127}, 255}},
      {"80FF0000", {{255, 0, 0}, 128}},  // opacity first
      {"00000000", {{0, 0, 0}, 0}},
      {"FF000", {{0, 0, 0}, 255}},      // five bytes
      {"FF00000", {{0, 0, 0}, 255}},    // seven bytes
      {"", {{0, 0, 0}, 255}},
      {"16777215", {{0x77, 0x72, 0x15}, 0x16}},  // an unquoted 0xFFFFFF arrives as its decimal text
      {"GG0000", {{0, 0, 0}, 255}},     // not hexadecimal: the whole colour is refused
      {"FF 0 00", {{0, 0, 0}, 255}},
      {"+F0000", {{0, 0, 0}, 255}},
  };
  for (const auto& c : cases) EXPECT_EQ(color_parse(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace startline::richtext
