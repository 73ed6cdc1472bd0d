// The script face of labelparser: a module returning its table of functions.
// Script-side positions count from 1, as the module language's strings do;
// a stack entry is a table {labelhead = TAG, endindex = POSITION}.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/script/host.h"
#include "richtext/labelparser.h"
#include "richtext/labelparser_steps.h"
#include "richtext/labelparser_tags.h"

namespace startline::richtext {

namespace {

using script::Host;
using script::Table;
using script::TablePtr;
using script::Value;
using Args = std::span<const Value>;

Value arg(Args args, std::size_t i) { return i < args.size() ? args[i] : Value(); }

[[noreturn]] void bad_argument(const Host& host, std::size_t i, const char* fn, const char* expected,
                               const Value& got) {
  host.raise_text("bad argument #" + std::to_string(i + 1) + " to '" + fn + "' (" + expected + " expected, got " +
                  (got.is_nil() ? "no value" : got.type_name()) + ")");
}

// Numbers stand for their text, as in the module language's string functions.
std::string text_arg(const Host& host, Args args, std::size_t i, const char* fn) {
  Value v = arg(args, i);
  if (v.is_string()) return v.as_string();
  if (v.is_number()) return v.to_text();
  bad_argument(host, i, fn, "string", v);
}

Table& table_arg(const Host& host, Args args, std::size_t i, const char* fn) {
  Value v = arg(args, i);
  if (!v.is_table()) bad_argument(host, i, fn, "table", v);
  return v.as_table();
}

// A 1-based position, clamped to what a text can hold.
std::size_t position_arg(const Host& host, Args args, std::size_t i, const char* fn) {
  Value v = arg(args, i);
  if (!v.is_number() || std::isnan(v.as_number())) bad_argument(host, i, fn, "number", v);
  double d = std::floor(v.as_number());
  if (d < 0) return 0;
  if (d > 1e15) return static_cast<std::size_t>(1e15);
  return static_cast<std::size_t>(d);
}

PrintSink host_print(const Host& host) {
  return [&host](std::string_view line) { host.print(line); };
}

// A parse record as scripts see it: its fields read like a table's, while its
// tag's attributes stay shared with the other records of that tag.
class RecordObject : public script::Object {
 public:
  RecordObject(std::shared_ptr<const ParseResult> result, std::size_t index)
      : result_(std::move(result)), index_(index) {}
  const char* kind() const override { return "parse record"; }
  Value field(const std::string& name) const override {
    std::optional<RecordValue> v = (*result_)[index_].get(name);
    return v ? script_value(*v) : Value();
  }

 private:
  std::shared_ptr<const ParseResult> result_;
  std::size_t index_;
};

Value records_list(ParseResult parsed) {
  auto result = std::make_shared<const ParseResult>(std::move(parsed));
  auto list = Table::make();
  std::vector<Value> items;
  items.reserve(result->size());
  for (std::size_t i = 0; i < result->size(); ++i) items.emplace_back(std::make_shared<RecordObject>(result, i));
  list->set_sequence(1, items);
  return Value(list);
}

// A stack and a record list kept by a script, seen as the steps' own for one
// step and written back afterwards. Entries that stay keep their identity.
class ScriptState {
 public:
  // `closing_link`: the step handles a closing link tag, which completes the
  // last record of the list when that is a table.
  ScriptState(const Host& host, Table& stack, Table& records, const char* fn, bool closing_link)
      : stack_table_(stack), records_table_(records) {
    std::size_t depth = stack.length();
    heads_.reserve(depth);
    for (std::size_t i = 0; i < depth; ++i) {
      Value entry = stack.get(Value(static_cast<long>(i + 1)));
      Value head = entry.get(Value("labelhead"));
      Value end = entry.get(Value("endindex"));
      if (!entry.is_table() || !(head.is_string() || head.is_number()) || !end.is_number())
        host.raise_text(std::string("bad stack entry ") + std::to_string(i + 1) + " for '" + fn +
                        "' (a table with labelhead and endindex expected)");
      heads_.push_back(head.to_text());
      double e = std::floor(end.as_number());
      stack_.emplace_back(heads_.back(), e < 0 ? 0 : static_cast<std::size_t>(std::min(e, 1e15)));
      stack_.back().given = true;
    }
    std::size_t known = records.length();
    Value last = known == 0 ? Value() : records.get(Value(static_cast<long>(known)));
    if (closing_link && !stack_.empty() && last.is_table()) {
      last_record_ = last.table_ptr();
      stack_.back().link = OpenTag::kEarlierRecord;
    }
  }

  OpenTagStack& stack() { return stack_; }
  ParseResult& made() { return made_; }
  LabelSteps::EarlierLink earlier_link() {
    return [this](std::string_view content, std::optional<RecordValue> value) {
      last_record_->set("content", Value(content));
      last_record_->set("value", value ? script_value(*value) : Value());
    };
  }

  void write_back() {
    std::size_t old_depth = stack_table_.length();
    for (std::size_t i = 0; i < stack_.size(); ++i) {
      const OpenTag& open = stack_[i];
      Value endindex = Value::integer(static_cast<double>(open.resume));
      // Steps push and pop at the top only, so a given entry that stays is
      // still at its place.
      if (open.given) {
        Value entry = stack_table_.get(Value(static_cast<long>(i + 1)));
        if (!(entry.get(Value("endindex")) == endindex)) entry.as_table().set("endindex", endindex);
      } else {
        auto entry = Table::make();
        entry->set("labelhead", Value(open.labelhead));
        entry->set("endindex", endindex);
        stack_table_.set(Value(static_cast<long>(i + 1)), Value(entry));
      }
    }
    for (std::size_t i = old_depth; i > stack_.size(); --i) stack_table_.set(Value(static_cast<long>(i)), Value());
    made_.drop_hidden();
    for (std::size_t i = 0; i < made_.size(); ++i) records_table_.push(Value(record_table(made_[i])));
  }

 private:
  Table& stack_table_;
  Table& records_table_;
  std::vector<std::string> heads_;
  OpenTagStack stack_;
  ParseResult made_;
  TablePtr last_record_;
};

enum class Step { Head, Tail, SelfClosing };

Value dispose(Host& host, Args args, Step step, const char* fn) {
  Table& stack = table_arg(host, args, 0, fn);
  Table& records = table_arg(host, args, 1, fn);
  std::string text = text_arg(host, args, 2, fn);
  std::string tag = text_arg(host, args, 3, fn);
  std::size_t first = position_arg(host, args, 4, fn);
  std::size_t last = position_arg(host, args, 5, fn);
  bool self_closing = arg(args, 6).truthy();
  // To offsets from 0; the steps resume after `last`.
  std::size_t first0 = first == 0 ? 0 : first - 1;
  std::size_t last0 = last == 0 ? static_cast<std::size_t>(-1) : last - 1;

  ScriptState state(host, stack, records, fn, step == Step::Tail && is_link_tag(tag));
  PrintSink print = host_print(host);
  LabelSteps steps(text, state.stack(), state.made(), print, state.earlier_link());
  switch (step) {
    case Step::Head: steps.dispose_label_head(tag, first0, last0); break;
    case Step::Tail: steps.dispose_label_tail(tag, first0, last0, self_closing); break;
    case Step::SelfClosing: steps.dispose_label_self_closing(tag, first0, last0); break;
  }
  state.write_back();
  return {};
}

Value make_module() {
  auto module = Table::make();
  auto add = [&](const char* name, script::Function::Body body) {
    module->set(name, Value(script::make_function(name, std::move(body))));
  };

  add("parse", [](Host& host, Args args) {
    return records_list(parse(text_arg(host, args, 0, "parse"), host_print(host)));
  });
  add("disposeLabelHead", [](Host& host, Args args) { return dispose(host, args, Step::Head, "disposeLabelHead"); });
  add("disposeLabelTail", [](Host& host, Args args) { return dispose(host, args, Step::Tail, "disposeLabelTail"); });
  add("disposeLabelSelfClosing", [](Host& host, Args args) {
    return dispose(host, args, Step::SelfClosing, "disposeLabelSelfClosing");
  });
  add("checkLabelMatch", [](Host& host, Args args) {
    std::string open = text_arg(host, args, 0, "checkLabelMatch");
    std::string closing = text_arg(host, args, 1, "checkLabelMatch");
    return Value(check_label_match(open, closing, host_print(host)));
  });
  add("parseLabelWithContent", [](Host& host, Args args) {
    std::string tag = text_arg(host, args, 0, "parseLabelWithContent");
    Value content = arg(args, 1);
    std::string text = content.is_nil() ? std::string() : text_arg(host, args, 1, "parseLabelWithContent");
    TablePtr record = parse_label_with_content(tag, text, arg(args, 2).truthy(), host_print(host));
    return record ? Value(record) : Value();
  });
  add("parseLabelname", [](Host& host, Args args) {
    std::optional<std::string> name = parse_labelname(text_arg(host, args, 0, "parseLabelname"), host_print(host));
    return name ? Value(*name) : Value();
  });
  add("parseLabelHead", [](Host& host, Args args) {
    return Value(parse_label_head(text_arg(host, args, 0, "parseLabelHead")));
  });
  add("parseinsertLabelHead", [](Host& host, Args args) {
    Table& record = table_arg(host, args, 0, "parseinsertLabelHead");
    parse_insert_label_head(record, text_arg(host, args, 1, "parseinsertLabelHead"));
    return args[0];
  });
  add("peekstack", [](Host& host, Args args) {
    Table& stack = table_arg(host, args, 0, "peekstack");
    std::size_t depth = stack.length();
    return depth == 0 ? Value() : stack.get(Value(static_cast<long>(depth)));
  });
  add("pushstack", [](Host& host, Args args) {
    Table& stack = table_arg(host, args, 0, "pushstack");
    Value entry = arg(args, 1);
    if (entry.is_nil()) bad_argument(host, 1, "pushstack", "value", entry);
    stack.push(entry);
    return Value();
  });
  add("popstack", [](Host& host, Args args) {
    Table& stack = table_arg(host, args, 0, "popstack");
    std::size_t depth = stack.length();
    if (depth == 0) return Value();
    Value top = stack.get(Value(static_cast<long>(depth)));
    stack.set(Value(static_cast<long>(depth)), Value());
    return top;
  });
  return Value(module);
}

}  // namespace

void register_labelparser(Host& host) {
  host.register_native_module(std::string(kLabelparserModule), [](Host&) { return make_module(); });
}

}  // namespace startline::richtext
