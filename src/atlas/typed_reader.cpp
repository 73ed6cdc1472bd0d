#include "atlas/typed_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "atlas/from_value.h"
#include "platform/script/error.h"
#include "platform/script/lexer.h"

namespace startline::atlas {

namespace {

using script::detail::Lexer;
using script::detail::Tok;

// Thrown where the text leaves the forms this reader takes.
struct Declined {};

class TypedReader {
 public:
  TypedReader(std::string_view text, const std::string& module) : lex_(text, module) { lex_.next(); }

  ActionTable action_module(const std::string& module) {
    ActionTable table;
    if (auto name = parse_module_path(module); name && name->kind != TableKind::icons)
      table.name = table_name(name->kind, name->id);
    if (accept(Tok::Local)) {
      std::string_view local = name();
      expect(Tok::Assign);
      action_table(table);
      accept(Tok::Semi);
      expect(Tok::Return);
      if (name() != local) throw Declined{};
    } else {
      expect(Tok::Return);
      action_table(table);
    }
    accept(Tok::Semi);
    expect(Tok::Eof);
    return table;
  }

  IconAtlas icon_module(const std::string& module) {
    IconAtlas atlas;
    if (auto name = parse_module_path(module); name && name->kind == TableKind::icons)
      atlas.slot = table_name(TableKind::icons, name->id);
    if (name() != "GameConfig") throw Declined{};
    expect(Tok::Dot);
    if (atlas.slot.empty() || name() != atlas.slot) throw Declined{};
    expect(Tok::Assign);
    icon_table(atlas);
    accept(Tok::Semi);
    expect(Tok::Eof);
    return atlas;
  }

 private:
  bool accept(Tok t) {
    if (lex_.kind() != t) return false;
    lex_.next();
    return true;
  }
  void expect(Tok t) {
    if (!accept(t)) throw Declined{};
  }
  std::string_view name() {
    if (lex_.kind() != Tok::Name) throw Declined{};
    std::string_view text = lex_.current().text;  // a view into the module's text
    lex_.next();
    return text;
  }
  // The name of a field, with its "=".
  std::string_view field_name() {
    std::string_view text = name();
    expect(Tok::Assign);
    return text;
  }

  // "{ item, item, ... }" with "," or ";" between items and after the last.
  template <class Item>
  void items(Item&& item) {
    expect(Tok::LBrace);
    while (lex_.kind() != Tok::RBrace) {
      item();
      if (!accept(Tok::Comma) && !accept(Tok::Semi)) break;
    }
    expect(Tok::RBrace);
  }

  // Every table starts with its page list: the conversion wants one, and the
  // order of the keys is then that of the lists alone.
  void paths(std::vector<std::string>& out) {
    if (field_name() != "paths") throw Declined{};
    // Either every entry is positional or every one carries its index, in
    // order: mixed, a positional entry would win over an index it repeats.
    bool indexed = lex_.kind() == Tok::LBrace && lex_.peek() == Tok::LBracket;
    items([&] {
      if (indexed) {
        expect(Tok::LBracket);
        const auto& n = lex_.current().number;
        if (lex_.kind() != Tok::Number || !n.integral || n.value != static_cast<double>(out.size() + 1))
          throw Declined{};
        lex_.next();
        expect(Tok::RBracket);
        expect(Tok::Assign);
      }
      if (lex_.kind() != Tok::String) throw Declined{};
      out.emplace_back(lex_.current().str);
      lex_.next();
    });
  }

  AtlasFrame row(OffsetForm offsets) {
    std::array<double, 8> fields{};
    std::size_t count = 0;
    items([&] {
      if (count == fields.size()) throw Declined{};
      bool minus = accept(Tok::Minus);
      if (lex_.kind() != Tok::Number) throw Declined{};
      script::Number n = lex_.current().number;
      lex_.next();
      // As the data-module reader negates: 0 - x for an integer, so that -0
      // stays the integer 0.
      if (minus) n.value = n.integral ? 0.0 - n.value : -n.value;
      if (!in_written_form(count, n, offsets)) throw Declined{};
      fields[count++] = n.value;
    });
    if (count != fields.size()) throw Declined{};
    return frame_from_fields(fields);
  }

  // Rows, lists and items are gathered in scratch vectors, then copied into
  // vectors of their exact size: the tables stay loaded, so spare capacity
  // would be held for as long.
  void action_table(ActionTable& table) {
    std::uint64_t seen = 0;  // bit per animation key
    std::vector<AnimationList> lists;
    std::vector<AtlasFrame> frames;
    expect(Tok::LBrace);
    paths(table.paths);
    while (accept(Tok::Comma) || accept(Tok::Semi)) {
      if (lex_.kind() == Tok::RBrace) break;
      auto key = AnimationKey::parse(field_name());
      if (!key) throw Declined{};
      std::uint64_t bit = std::uint64_t{1} << (static_cast<int>(key->action) * 5 + static_cast<int>(key->facing));
      if (seen & bit) throw Declined{};  // the later one would replace the earlier
      seen |= bit;
      frames.clear();
      items([&] { frames.push_back(row(OffsetForm::decimal)); });
      lists.push_back({*key, std::vector<AtlasFrame>(frames.begin(), frames.end())});
    }
    expect(Tok::RBrace);
    table.lists.assign(std::make_move_iterator(lists.begin()), std::make_move_iterator(lists.end()));
  }

  void icon_table(IconAtlas& atlas) {
    std::vector<IconEntry> items;
    expect(Tok::LBrace);
    paths(atlas.paths);
    while (accept(Tok::Comma) || accept(Tok::Semi)) {
      if (lex_.kind() == Tok::RBrace) break;
      auto item = parse_item_key(field_name());
      if (!item) throw Declined{};
      items.push_back({*item, row(OffsetForm::whole)});
    }
    expect(Tok::RBrace);
    std::vector<int> numbers;
    for (const auto& e : items) numbers.push_back(e.item);
    std::sort(numbers.begin(), numbers.end());
    if (std::adjacent_find(numbers.begin(), numbers.end()) != numbers.end()) throw Declined{};
    atlas.items.assign(items.begin(), items.end());
  }

  Lexer lex_;
};

template <class Read>
auto declining(Read&& read) -> std::optional<decltype(read())> {
  try {
    return read();
  } catch (const Declined&) {
    return std::nullopt;
  } catch (const script::ScriptError&) {  // a lexical error: the data-module reader reports it
    return std::nullopt;
  }
}

}  // namespace

std::optional<ActionTable> read_action_text(std::string_view text, const std::string& module) {
  return declining([&] { return TypedReader(text, module).action_module(module); });
}

std::optional<IconAtlas> read_icon_text(std::string_view text, const std::string& module) {
  return declining([&] { return TypedReader(text, module).icon_module(module); });
}

}  // namespace startline::atlas
