// Random data modules for comparing the reader with the reference
// interpreter: statements of every accepted kind, every numeral and string
// form, nested constructors (some long enough to cross the 50-item batches),
// references to locals, globals and their fields, comments and odd spacing.
// Deterministic for a seed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace startline::script::testing {

// One random engine drives the choices, and is_table_ remembers which names were last given a
// table constructor. module() strings statements together, statement() and table() call expr(),
// and expr() calls table() again for nested constructors. A name is recorded after its expression
// is built, so a reference can only pick a name that is already defined.
class ModuleGenerator {
 public:
  // The globals the modules expect to exist already (read before each module).
  static constexpr const char* kPrelude = "Config = { f1 = 1, f2 = { 1, 2 }, f3 = 'x' } G1 = 5";

  // The entries mirror kPrelude and must change with it: Config is a table there and may be
  // indexed, G1 is a number and is read whole until a statement reassigns it.
  explicit ModuleGenerator(std::uint32_t seed) : rng_(seed) {
    is_table_["Config"] = true;
    is_table_["G1"] = false;
  }

  // A second call continues the random sequence and may refer to names of the first module, locals
  // included, so use one generator per module.
  std::string module() {
    std::string out;
    int statements = 1 + pick(10);
    for (int i = 0; i < statements; ++i) {
      space(out);
      statement(out);
      if (chance(20)) out += ";";
      out += chance(70) ? "\n" : " ";
    }
    if (chance(70)) {
      out += "return ";
      bool t = false;
      out += expr(0, t);
      if (chance(20)) out += ";";
    }
    space(out);
    return out;
  }

 private:
  // n must be at least 1. The result lies in 0 to n - 1, so chance(30) holds for 30 of the 100
  // equally likely draws.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool chance(int percent) { return pick(100) < percent; }
  template <class T, std::size_t N>
  const T& one_of(const T (&items)[N]) {
    return items[pick(static_cast<int>(N))];
  }

  void space(std::string& out) {
    static const char* const spaces[] = {" ", "  ", "\n", "\t", "\r\n", " --c\n", " --[[x]] ", " --[==[\n]]\n]==] ",
                                         "\n--\n", " --[ x\n", "\f", "\v"};
    if (chance(30)) out += one_of(spaces);
  }

  void statement(std::string& out) {
    bool made_table = false;
    switch (pick(5)) {
      case 0:
      case 1: {
        std::string name = "l" + std::to_string(pick(6));
        out += "local " + name + " =";
        space(out);
        out += " " + expr(0, made_table);
        is_table_[name] = made_table;
        break;
      }
      case 2: {
        std::string name = "G" + std::to_string(pick(5));
        out += name + " = " + expr(0, made_table);
        is_table_[name] = made_table;
        break;
      }
      default: {
        std::vector<std::string> tables;
        for (const auto& [n, t] : is_table_)
          if (t) tables.push_back(n);
        if (tables.empty()) {
          out += ";";
          break;
        }
        std::string target = tables[pick(static_cast<int>(tables.size()))];
        // An earlier statement may have replaced Config.f2 with something that cannot be indexed.
        // Such a module fails while running, and the comparison then expects the reference to fail
        // too.
        if (target == "Config" && chance(30)) target += ".f2";
        if (chance(50))
          out += target + ".f" + std::to_string(1 + pick(4));
        else
          out += target + "[ " + key() + "]";  // "[ [[" is not a long string
        out += " = " + expr(0, made_table);
      }
    }
  }

  // No choice yields nil or NaN, so a key is valid as an index. 2.0 and 2 name one slot, and 'f1'
  // in brackets is the same field as .f1, so one key can be set repeatedly.
  std::string key() {
    switch (pick(6)) {
      case 0: return std::to_string(1 + pick(5));
      case 1: return "2.0";
      case 2: return string_literal();
      case 3: return chance(50) ? "true" : "false";
      case 4: return number();
      default: return "'f" + std::to_string(1 + pick(4)) + "'";
    }
  }

  // Integers are kept as doubles, exact to 2^53; the negation of one beyond
  // 64 bits (which the reference wraps around) is left out.
  std::string number(bool negated = false) {
    static const char* const fixed[] = {
        "0", "7", "42", "1334", "00012", "9007199254740992", "9223372036854775807", "0x10", "0XABCDEF",
        "0x7fffffffffffffff", "0xffffffffffffffff", "1.5", "0.0", "3.", ".25", "1e10", "1E-3", "2.5e+3",
        "1334.0", "0x1p4", "0x.8", "0xA.8p1", "0x1P-2", "1e400", "123456789012345678901234", "5e-324",
        "1e-400", "9223372036854775808", "0x1.fffffffffffffp1023", "1e308", "2.2250738585072014e-308"};
    char buf[64];
    switch (pick(4)) {
      case 0: {
        std::string n = one_of(fixed);
        // rfind from position 0 tests for a prefix. After a minus, the largest signed decimal and
        // the two 64-bit hexadecimal numerals are replaced by 1.
        if (negated && (n == "9223372036854775807" || n.rfind("0x7f", 0) == 0 || n.rfind("0xff", 0) == 0)) return "1";
        return n;
      }
      case 1: return std::to_string(std::uniform_int_distribution<long long>(0, 1ll << 40)(rng_));
      case 2:
        std::snprintf(buf, sizeof buf, "%.17g", std::uniform_real_distribution<double>(0, 1e6)(rng_));
        return buf;
      default:
        std::snprintf(buf, sizeof buf, "%a", std::uniform_real_distribution<double>(0, 1000)(rng_));
        return buf;
    }
  }

  std::string random_bytes() {
    static const char pool[] = "abcXYZ09 ]=[\"'\\\n\r\t\v\f\x01\x7f\x80\xe9\xff{}--";
    std::string s;
    int n = pick(12);
    for (int i = 0; i < n; ++i) {
      if (chance(5))
        s.push_back('\0');
      else
        s.push_back(pool[pick(static_cast<int>(sizeof pool - 1))]);
    }
    return s;
  }

  std::string string_literal() {
    std::string content = random_bytes();
    if (chance(25)) return long_string(content);
    char quote = chance(50) ? '"' : '\'';
    std::string out(1, quote);
    char buf[16];
    for (std::size_t i = 0; i < content.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(content[i]);
      if (chance(5)) out += chance(50) ? "\\z  \n  " : "\\z";
      if (chance(3)) {
        std::snprintf(buf, sizeof buf, "\\u{%X}", static_cast<unsigned>(pick(0x110000)));
        out += buf;
      }
      if (c == static_cast<unsigned char>(quote) || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c == '\n') {
        out += chance(50) ? "\\n" : "\\\n";
      } else if (c == '\r') {
        // A digit after \13 joins the escape: followed by 0 it reads as \130, by 9 as \139, still
        // within one byte. The three-digit form below cannot be extended this way.
        out += chance(50) ? "\\r" : "\\13";
      } else if (c == 0 || c < 32 || c >= 127 || chance(10)) {
        switch (pick(4)) {
          case 0: std::snprintf(buf, sizeof buf, "\\x%02x", c); break;
          case 1: std::snprintf(buf, sizeof buf, "\\%03d", c); break;
          case 2:
            if (c < 0x80) {
              std::snprintf(buf, sizeof buf, "\\u{%x}", c);
              break;
            }
            [[fallthrough]];
          default:
            out.push_back(static_cast<char>(c));  // raw: any byte but a line break may stand as it is
            continue;
        }
        out += buf;
      } else {
        out += static_cast<char>(c);
      }
    }
    out += quote;
    return out;
  }

  std::string long_string(const std::string& content) {
    std::size_t level = static_cast<std::size_t>(pick(3));
    for (;;) {
      std::string close = "]" + std::string(level, '=') + "]";
      // Searching content plus the closing bracket also catches an early end that overlaps the
      // two. With content a] at level 0 the text is a]]], where ]] is found at 1 instead of 2, so
      // level 1 is tried.
      if ((content + close).find(close) == content.size()) break;
      ++level;
    }
    std::string eq(level, '=');
    // A line break straight after the opening bracket is dropped when read, so this one shields a
    // break with which content may begin.
    std::string lead = chance(30) ? (chance(50) ? "\n" : "\r\n") : "";
    return "[" + eq + "[" + lead + content + "]" + eq + "]";
  }

  std::string reference() {
    std::vector<std::string> names;
    for (const auto& [n, t] : is_table_) names.push_back(n);
    std::string name = names[pick(static_cast<int>(names.size()))];
    // A name assigned from a plain reference counts as no table even if it refers to one, since
    // expr() sets the flag for constructors only.
    if (!is_table_[name] || chance(30)) return name;
    if (chance(50)) return name + ".f" + std::to_string(1 + pick(4));
    return name + "[" + std::to_string(1 + pick(3)) + "]";
  }

  std::string expr(int depth, bool& is_table) {
    is_table = false;
    // The two extra kinds are constructors, offered at depths 0 to 3, so tables nest at most four
    // deep.
    int kind = pick(depth >= 4 ? 7 : 9);
    switch (kind) {
      case 0: return "nil";
      case 1: return chance(50) ? "true" : "false";
      case 2: return number();
      case 3: return (chance(50) ? "-" : "- ") + number(true);
      case 4: return chance(90) ? "-" + number(true) : "- -" + number(true);
      case 5: return string_literal();
      case 6: return reference();
      default:
        is_table = true;
        return table(depth + 1);
    }
  }

  std::string table(int depth) {
    std::string out = "{";
    int fields = chance(7) ? 50 + pick(80) : pick(7);
    // A long table has 50 to 129 fields and holds only flat values, which keeps nested modules
    // from growing by that factor per level.
    bool nested_ok = fields < 20;
    for (int i = 0; i < fields; ++i) {
      space(out);
      bool ignored = false;
      int kind = pick(10);
      if (kind < 5) {
        out += nested_ok ? expr(depth, ignored) : number();
      } else if (kind < 8) {
        out += (chance(70) ? "f" + std::to_string(1 + pick(4)) : "x_" + std::to_string(pick(100))) + " = ";
        out += nested_ok ? expr(depth, ignored) : string_literal();
      } else {
        // In a long table the keys run from 1 to fields + 10 and can collide with positional
        // items, both those already stored and those still waiting in their batch.
        std::string k = fields >= 50 ? std::to_string(1 + pick(fields + 10)) : key();
        out += "[ " + k + "]=" + (nested_ok ? expr(depth, ignored) : number());
      }
      if (i + 1 < fields || chance(30)) out += chance(70) ? "," : ";";
    }
    space(out);
    return out + "}";
  }

  // The draws form one sequence: adding, removing or reordering one changes the modules of
  // existing seeds.
  std::mt19937 rng_;
  // Ordered, so that an index drawn by pick() leads to the same name in repeated runs.
  std::map<std::string, bool> is_table_;
};

}  // namespace startline::script::testing
