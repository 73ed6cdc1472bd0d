// Turning read values into tables: what the format refuses and the number
// forms it notes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "atlas/from_value.h"
#include "platform/script/make.h"

namespace startline::atlas {
namespace {

using script::Number;
using script::Table;
using script::Value;

// The second member records how the number was written: true without a decimal point, false with
// one. The value alone cannot tell 10 from 10.0, and the reader judges both.
Value whole(double v) { return Value(Number{v, true}); }
Value decimal(double v) { return Value(Number{v, false}); }

// Builds a list with the keys 1 to n, the only shape accepted for a row.
Value row(std::initializer_list<Value> numbers) { return script::array(numbers); }
// Its offsets have two decimals and it is turned, so rounding an offset or mixing up the sides
// would show in the test below.
Value good_row() {
  return row({whole(10), whole(20), whole(30), whole(50), decimal(-0.05), decimal(10.25), whole(1), whole(1)});
}

// The order of the fields matters, since the reader keeps the lists in the order in which the
// module gives them.
Value table_with(std::initializer_list<std::pair<std::string_view, Value>> fields) { return script::record(fields); }
Value paths() { return script::array({Value("resource/action/monster/1_1.pvr.ccz")}); }

TEST(FromValue, ReadsRowsInModuleOrderWithFullOffsets) {
  Value v = table_with({{"paths", paths()},
                        {"stand_up", script::array({good_row(), good_row()})},
                        {"run_up", script::array({})}});
  // Collects notes on numbers that are readable but written in the wrong form. The argument can be
  // left out, as the refusal cases below do.
  std::vector<FormIssue> forms;
  ActionTable t = action_table_from_value(v, "config/action/monster/1", &forms);
  EXPECT_TRUE(forms.empty());
  // The name is derived from the module path passed in, not from anything inside the value.
  EXPECT_EQ(t.name, "Action_Monster_1");
  ASSERT_EQ(t.lists.size(), 2u);
  EXPECT_EQ(t.lists[0].key.text(), "stand_up");
  EXPECT_EQ(t.lists[1].key.text(), "run_up");
  EXPECT_TRUE(t.lists[1].frames.empty());
  const AtlasFrame& f = t.lists[0].frames[1];
  // Compared exactly on purpose: an offset rounded to one decimal would no longer be -0.05.
  EXPECT_EQ(f.offset_x, -0.05);
  EXPECT_EQ(f.offset_y, 10.25);
  EXPECT_EQ(f.rect(), (PageRect{10, 20, 60, 50}));
}

TEST(FromValue, RefusesWhatIsNotTheFormat) {
  struct Case {
    const char* name;
    Value value;
    const char* message;
  };
  // Seven numbers, the page missing. It is used as the second row of its list, so the message must
  // count rows from 1 and say row 2.
  Value short_row = row({whole(1), whole(2), whole(3), whole(4), decimal(0), decimal(0), whole(0)});
  Value half_x = row({decimal(1.5), whole(2), whole(3), whole(4), decimal(0), decimal(0), whole(0), whole(1)});
  // The y field holds the string "2". It is refused although it looks like a number, so no
  // conversion from text takes place.
  Value text_field = row({whole(1), Value("2"), whole(3), whole(4), decimal(0), decimal(0), whole(0), whole(1)});
  // Sets the keys 1 and 3 without 2. The array helper numbers its entries without gaps, so the
  // hole has to be made by hand.
  auto holey = Table::make();
  holey->set(1, good_row());
  holey->set(3, good_row());
  std::vector<Case> cases = {
      {"not a table", whole(3), "m: the module's value is a number, not a table"},
      {"no paths", table_with({{"stand_up", script::array({})}}), "m: the table has no paths list"},
      {"unknown key", table_with({{"paths", paths()}, {"stand_left", script::array({})}}),
       "m: 'stand_left' is not an animation key"},
      {"short row", table_with({{"paths", paths()}, {"stand_up", script::array({good_row(), short_row})}}),
       "m: stand_up row 2: expected 8 numbers, found 7 entries"},
      {"half x", table_with({{"paths", paths()}, {"run_up", script::array({half_x})}}),
       "m: run_up row 1: x is not a whole number"},
      {"text field", table_with({{"paths", paths()}, {"run_up", script::array({text_field})}}),
       "m: run_up row 1: y is a string, not a number"},
      {"list with a hole", table_with({{"paths", paths()}, {"run_up", Value(holey)}}),
       "m: run_up: expected a list with the keys 1 to n only"},
      {"list is a number", table_with({{"paths", paths()}, {"run_up", whole(1)}}),
       "m: run_up: expected a list, found a number"},
      {"page name", table_with({{"paths", script::array({whole(1)})}}), "m: paths: entry 1 is a number, not a file name"},
  };
  for (const auto& c : cases) {
    // Catching by hand, where EXPECT_THROW would only confirm the type, lets the message be
    // compared as well. A value that is accepted reaches ADD_FAILURE, and an exception of another
    // type fails the test by escaping.
    try {
      action_table_from_value(c.value, "m");
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const AtlasFormatError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.name;
    }
  }
}

TEST(FromValue, NotesNumbersWrittenInTheWrongForm) {
  // Two fields are in the wrong form: x is written as 10.0 and offset_x as 2. Both values are
  // still usable, so the conversion succeeds and leaves a note for each, in field order.
  Value r = row({decimal(10), whole(20), whole(30), whole(50), whole(2), decimal(1), whole(0), whole(1)});
  std::vector<FormIssue> forms;
  action_table_from_value(table_with({{"paths", paths()}, {"stand_up", script::array({r})}}), "m", &forms);
  ASSERT_EQ(forms.size(), 2u);
  EXPECT_EQ(forms[0].key, "stand_up");
  EXPECT_EQ(forms[0].row, 1);
  EXPECT_EQ(forms[0].message, "x is written with a decimal point");
  EXPECT_EQ(forms[1].message, "offset_x is written without a decimal point");
}

TEST(FromValue, IconAtlasTakesWholeOffsetsAndItemKeys) {
  // In an icon atlas the offsets should be whole, so -3 passes without a note and 2.5 gets one.
  // The atlas is still returned, whereas a fractional x would be refused.
  Value r = row({whole(945), whole(1483), whole(56), whole(54), whole(-3), decimal(2.5), whole(1), whole(2)});
  std::vector<FormIssue> forms;
  IconAtlas a = icon_atlas_from_value(table_with({{"paths", paths()}, {"i10287", r}}), "UI/itemIcon/Items", &forms);
  EXPECT_EQ(a.slot, "Icon_Items");
  ASSERT_NE(a.find(10287), nullptr);
  EXPECT_EQ(a.find(10287)->offset_x, -3);
  EXPECT_EQ(a.find(10288), nullptr);
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].message, "offset_y is not a whole number");
  // A key that does not parse as an item key ends the conversion, even though its row is well
  // formed.
  EXPECT_THROW(icon_atlas_from_value(table_with({{"paths", paths()}, {"item10287", r}}), "m"), AtlasFormatError);
}

// The typed reader takes a number as it stands exactly when the conversion
// would take it without an error or a note.
TEST(FromValue, WrittenFormIsWhatTheConversionTakesSilently) {
  const double inf = std::numeric_limits<double>::infinity();
  // No expected result is listed for these. The conversion itself supplies the answer, so the
  // numbers can be extended freely. They mix both written forms, a fraction, negative zero, large
  // values and values that are not finite.
  const std::vector<Number> numbers = {{3, true},   {3, false},   {-3, true},   {2.5, false}, {-0.0, false},
                                       {1e9, true}, {1e9 + 1, true}, {8.9e15, true}, {9e15, true}, {inf, false},
                                       {std::nan(""), false}};
  for (OffsetForm form : {OffsetForm::decimal, OffsetForm::whole}) {
    // Indexes count from 0 here: 0 is x, which has to be whole in both kinds of table, and 4 is
    // offset_x, whose form depends on the kind.
    for (std::size_t field : {0u, 4u}) {
      for (const Number& n : numbers) {
        // Gives the offsets not under test the form their table expects. Otherwise offset_y would
        // leave a note of its own and no number would ever count as silent.
        Value offset = form == OffsetForm::decimal ? decimal(0) : whole(0);
        std::vector<Value> fields = {whole(0), whole(0), whole(1), whole(1), offset, offset, whole(0), whole(1)};
        fields[field] = Value(n);
        auto r = Table::make();
        for (auto& f : fields) r->push(f);
        // Stays true only if the conversion neither throws nor leaves a note.
        bool silent = true;
        std::vector<FormIssue> forms;
        try {
          if (form == OffsetForm::decimal)
            action_table_from_value(table_with({{"paths", paths()}, {"stand_up", script::array({Value(r)})}}), "m",
                                    &forms);
          else
            icon_atlas_from_value(table_with({{"paths", paths()}, {"i1", Value(r)}}), "m", &forms);
        } catch (const AtlasFormatError&) {
          silent = false;
        }
        // Both signs are needed, as a refusal throws while a wrong form only leaves a note.
        silent = silent && forms.empty();
        // Example with 2.5 written as a decimal: as x it is refused, as offset_x of an icon atlas
        // it is noted, and as offset_x of an animation table it passes. in_written_form must
        // therefore be false, false and true.
        EXPECT_EQ(in_written_form(field, n, form), silent)
            << "field " << field << ", " << Value(n).to_text() << (n.integral ? " (integer)" : "")
            << (form == OffsetForm::decimal ? " in an animation table" : " in an icon atlas");
      }
    }
  }
}

}  // namespace
}  // namespace startline::atlas
