// The tokens of the module language, for the data-module reader. Private to
// this folder. The lexer works on the source in place: names and plain short
// strings are views into it; only strings with escapes or long strings with
// carriage returns are decoded, into one buffer that lives until the next
// string token.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/script/value.h"

namespace startline::script::detail {

enum class Tok : std::uint8_t {
  Eof, Name, Number, String,
  // keywords
  And, Break, Do, Else, Elseif, End, False, For, Function, Goto, If, In, Local, Nil, Not, Or,
  Repeat, Return, Then, True, Until, While,
  // symbols
  Plus, Minus, Star, Slash, DSlash, Percent, Caret, Hash, Amp, Tilde, Pipe, Shl, Shr,
  Eq, Ne, Le, Ge, Lt, Gt, Assign, LParen, RParen, LBrace, RBrace, LBracket, RBracket,
  DColon, Semi, Colon, Comma, Dot, Concat, Dots,
};

// The symbol as written ("+", "..", "end"); "<name>" and the like for the rest.
const char* token_spelling(Tok t);
// Whether the token is a binary operator of the module language.
bool is_binary_operator(Tok t);

struct Token {
  Tok kind = Tok::Eof;
  int line = 1;
  std::string_view text;  // the token as written (names, numbers, symbols)
  std::string_view str;   // a string's content
  Number number;
};

class Lexer {
 public:
  Lexer(std::string_view source, std::string_view chunkname);

  const Token& current() const { return tok_; }
  Tok kind() const { return tok_.kind; }
  int line() const { return line_; }
  void next() { scan(tok_); }
  // The kind of the token after the current one, without moving.
  Tok peek();
  // Whether the token after the current one is "=" (not "=="): peek() with a
  // shortcut for the usual `name = ` of a table field.
  bool next_is_assign() {
    const char* q = p_;
    while (q < end_ && (*q == ' ' || *q == '\t')) ++q;
    if (q < end_ && *q == '=') return q + 1 >= end_ || q[1] != '=';
    if (q < end_ && (*q == '-' || *q == '\n' || *q == '\r' || *q == '\v' || *q == '\f')) return peek() == Tok::Assign;
    return false;
  }

  // "CHUNK:LINE: message", as a ScriptError.
  [[noreturn]] void fail(int line, const std::string& message) const;
  // The current token as an error message quotes it ("near 'x'").
  std::string near() const;
  std::string_view chunkname() const { return chunk_; }

 private:
  void scan(Token& t);
  void skip_space_and_comments();
  void newline();  // at '\n' or '\r': skips one line break ("\r\n" and "\n\r" count once)
  void scan_number(Token& t);
  void scan_number_slow(Token& t, const char* start);
  void scan_short_string(Token& t, char quote);
  void scan_long_string(Token* t, std::size_t level, int start_line);
  void scan_name(Token& t);
  // At '[': the level of a long bracket opener "[==[" (0 for "[["), or -1
  // when there is none here, or -2 for "[=" without its second bracket.
  long long_bracket_level() const;
  void read_escape(std::string& out, const char* string_start);
  [[noreturn]] void fail_here(const std::string& message, std::string_view near_text) const;

  const char* p_;
  const char* end_;
  const char* begin_;
  std::string_view chunk_;
  int line_ = 1;
  Token tok_;
  std::string buffer_;
};

}  // namespace startline::script::detail
