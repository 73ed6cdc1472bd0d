/*
 * Splits module source into tokens, one per call, by walking a pointer through text the caller
 * keeps alive. scan() steps over blanks and comments, notes the line, then picks a reader by the
 * first character; that reader fills in the token and leaves p_ just past it. The position p_, the
 * counter line_ and the decoding buffer_ are shared state, so line breaks have to go through
 * newline() for the count to stay right, and peek() has to put all three back. Malformed text ends
 * in a ScriptError thrown through fail(), with chunk name and line in front.
 */
#include "platform/script/lexer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/script/error.h"
#include "platform/script/numeral.h"

namespace startline::script::detail {

namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
constexpr bool is_alnum(char c) { return is_alpha(c) || is_digit(c); }
constexpr bool is_xdigit(char c) { return is_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }
constexpr bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
constexpr int hex_value(char c) { return is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

// The length narrows the choice to at most five words before any text is compared. Matching is
// case-sensitive, and a word that is not reserved comes back as Tok::Name.
Tok keyword(std::string_view s) {
  switch (s.size()) {
    case 2:
      if (s == "do") return Tok::Do;
      if (s == "if") return Tok::If;
      if (s == "in") return Tok::In;
      if (s == "or") return Tok::Or;
      break;
    case 3:
      if (s == "and") return Tok::And;
      if (s == "end") return Tok::End;
      if (s == "for") return Tok::For;
      if (s == "nil") return Tok::Nil;
      if (s == "not") return Tok::Not;
      break;
    case 4:
      if (s == "else") return Tok::Else;
      if (s == "goto") return Tok::Goto;
      if (s == "then") return Tok::Then;
      if (s == "true") return Tok::True;
      break;
    case 5:
      if (s == "break") return Tok::Break;
      if (s == "false") return Tok::False;
      if (s == "local") return Tok::Local;
      if (s == "until") return Tok::Until;
      if (s == "while") return Tok::While;
      break;
    case 6:
      if (s == "elseif") return Tok::Elseif;
      if (s == "repeat") return Tok::Repeat;
      if (s == "return") return Tok::Return;
      break;
    case 8:
      if (s == "function") return Tok::Function;
      break;
  }
  return Tok::Name;
}

// Appends the UTF-8 form of x (up to 0x7FFFFFFF, six bytes at most), as the
// module language's "\u{...}" escape writes it.
void append_utf8(std::string& out, unsigned long x) {
  if (x < 0x80) {
    out.push_back(static_cast<char>(x));
    return;
  }
  // The bytes are filled from the end of buf because the low six bits come out first. For 0x20AC
  // the loop stores 0xAC, then 0x82, and leaves x = 2 with mfb = 0x0f; the lead byte is then 0xE0
  // | 2 = 0xE2, giving E2 82 AC.
  char buf[8];
  int n = 0;
  unsigned mfb = 0x3f;  // the most that still fits in the first byte
  do {
    buf[7 - n++] = static_cast<char>(0x80 | (x & 0x3f));
    x >>= 6;
    mfb >>= 1;
  } while (x > mfb);
  buf[7 - n] = static_cast<char>((~mfb << 1) | x);
  out.append(buf + 7 - n, n + 1);
}

}  // namespace

const char* token_spelling(Tok t) {
  // Indexed by the enum's numeric value, so a change to the order of Tok has to be made here too.
  static const char* const names[] = {
      "<eof>", "<name>", "<number>", "<string>",
      "and", "break", "do", "else", "elseif", "end", "false", "for", "function", "goto", "if", "in",
      "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while",
      "+", "-", "*", "/", "//", "%", "^", "#", "&", "~", "|", "<<", ">>",
      "==", "~=", "<=", ">=", "<", ">", "=", "(", ")", "{", "}", "[", "]",
      "::", ";", ":", ",", ".", "..", "...",
  };
  return names[static_cast<int>(t)];
}

// "-" and "~" count here even though they can also be prefixes; the reader asks after a complete
// operand, where only the binary meaning fits. "not" and "#" are prefixes only and so are absent.
bool is_binary_operator(Tok t) {
  switch (t) {
    case Tok::And: case Tok::Or:
    case Tok::Plus: case Tok::Minus: case Tok::Star: case Tok::Slash: case Tok::DSlash:
    case Tok::Percent: case Tok::Caret: case Tok::Amp: case Tok::Tilde: case Tok::Pipe:
    case Tok::Shl: case Tok::Shr: case Tok::Eq: case Tok::Ne: case Tok::Le: case Tok::Ge:
    case Tok::Lt: case Tok::Gt: case Tok::Concat:
      return true;
    default:
      return false;
  }
}

// Nothing is scanned yet: the current token stays Eof until the first next(). Source and chunk
// name are held as views, so both must outlive the lexer.
Lexer::Lexer(std::string_view source, std::string_view chunkname)
    : p_(source.data()), end_(source.data() + source.size()), begin_(source.data()), chunk_(chunkname) {
  // A byte-order mark is not part of the text.
  if (source.size() >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
}

void Lexer::fail(int line, const std::string& message) const {
  throw ScriptError(Value(std::string(chunk_) + ":" + std::to_string(line) + ": " + message));
}

void Lexer::fail_here(const std::string& message, std::string_view near_text) const {
  std::string text(near_text.substr(0, 40));
  fail(line_, message + " near '" + text + "'");
}

std::string Lexer::near() const {
  switch (tok_.kind) {
    case Tok::Eof: return "<eof>";
    case Tok::Name: case Tok::Number: case Tok::String:
      return std::string(tok_.text.substr(0, 40));
    default: return token_spelling(tok_.kind);
  }
}

// Runs a real scan into a scratch token and then rewinds, so a malformed following token already
// throws from here.
Tok Lexer::peek() {
  const char* p = p_;
  int line = line_;
  std::string saved;
  // A decoded current string is a view of buffer_, which the scan ahead may overwrite; views into
  // the source need no such care.
  bool keep = tok_.kind == Tok::String && tok_.str.data() == buffer_.data();
  if (keep) saved = buffer_;
  Token t;
  scan(t);
  p_ = p;
  line_ = line;
  if (keep) {
    buffer_ = std::move(saved);
    // Moving the text back may put it at another address, so the view is rebuilt on the present
    // data; its length has not changed.
    tok_.str = std::string_view(buffer_.data(), tok_.str.size());
  }
  return t.kind;
}

void Lexer::newline() {
  char c = *p_++;
  if (p_ < end_ && (*p_ == '\n' || *p_ == '\r') && *p_ != c) ++p_;
  ++line_;
}

void Lexer::skip_space_and_comments() {
  while (p_ < end_) {
    switch (*p_) {
      case ' ': case '\t': case '\v': case '\f':
        ++p_;
        break;
      case '\n': case '\r':
        newline();
        break;
      case '-':
        if (p_ + 1 >= end_ || p_[1] != '-') return;
        p_ += 2;
        if (p_ < end_ && *p_ == '[') {
          long level = long_bracket_level();
          // Only a complete opener such as "--[[" or "--[=[" starts a block comment. After "--["
          // or "--[=" alone p_ has not moved, and the rest is skipped as a line comment.
          if (level >= 0) {
            scan_long_string(nullptr, static_cast<std::size_t>(level), line_);
            break;
          }
        }
        while (p_ < end_ && *p_ != '\n' && *p_ != '\r') ++p_;
        break;
      default:
        return;
    }
  }
}

long Lexer::long_bracket_level() const {
  const char* q = p_ + 1;
  while (q < end_ && *q == '=') ++q;
  if (q < end_ && *q == '[') return q - p_ - 1;
  return q == p_ + 1 ? -1 : -2;
}

// str and number are written only by the string and number readers, so in a reused token they may
// still hold an earlier token's values; read them only after checking kind.
void Lexer::scan(Token& t) {
  while (p_ < end_ && *p_ == ' ') ++p_;
  // A cheap filter: where char is signed, bytes from 0x80 up also pass it, and
  // skip_space_and_comments() returns at once on those.
  if (p_ < end_ && (*p_ <= ' ' || *p_ == '-')) skip_space_and_comments();
  // Taken after the skipping and before the token is read, so a string spanning lines carries the
  // line it opens on.
  t.line = line_;
  if (p_ >= end_) {
    t.kind = Tok::Eof;
    t.text = {};
    return;
  }
  const char* start = p_;
  char c = *p_;
  // The tokens of long lists of numbers first, ahead of the general dispatch.
  if (c == ',') {
    ++p_;
    t.kind = Tok::Comma;
    t.text = std::string_view(start, 1);
    return;
  }
  if (is_digit(c)) return scan_number(t);
  auto one = [&](Tok k) {
    ++p_;
    t.kind = k;
    t.text = std::string_view(start, 1);
  };
  auto two_if = [&](char second, Tok both, Tok single) {
    if (p_ + 1 < end_ && p_[1] == second) {
      p_ += 2;
      t.kind = both;
      t.text = std::string_view(start, 2);
    } else {
      one(single);
    }
  };
  switch (c) {
    case '{': return one(Tok::LBrace);
    case '}': return one(Tok::RBrace);
    case ',': return one(Tok::Comma);
    case ';': return one(Tok::Semi);
    case '(': return one(Tok::LParen);
    case ')': return one(Tok::RParen);
    case ']': return one(Tok::RBracket);
    case '+': return one(Tok::Plus);
    case '-': return one(Tok::Minus);  // comments were skipped above
    case '*': return one(Tok::Star);
    case '%': return one(Tok::Percent);
    case '^': return one(Tok::Caret);
    case '#': return one(Tok::Hash);
    case '&': return one(Tok::Amp);
    case '|': return one(Tok::Pipe);
    case '=': return two_if('=', Tok::Eq, Tok::Assign);
    case '/': return two_if('/', Tok::DSlash, Tok::Slash);
    case '~': return two_if('=', Tok::Ne, Tok::Tilde);
    case ':': return two_if(':', Tok::DColon, Tok::Colon);
    case '<':
      // The shift has to be tried before "<=", otherwise "<<" would come out as two Tok::Lt. "<<="
      // reads as Tok::Shl and then Tok::Assign.
      if (p_ + 1 < end_ && p_[1] == '<') return two_if('<', Tok::Shl, Tok::Lt);
      return two_if('=', Tok::Le, Tok::Lt);
    case '>':
      if (p_ + 1 < end_ && p_[1] == '>') return two_if('>', Tok::Shr, Tok::Gt);
      return two_if('=', Tok::Ge, Tok::Gt);
    case '"': case '\'':
      return scan_short_string(t, c);
    case '[': {
      long level = long_bracket_level();
      if (level >= 0) {
        scan_long_string(&t, static_cast<std::size_t>(level), line_);
        t.kind = Tok::String;
        t.text = std::string_view(start, p_ - start);
        return;
      }
      if (level == -2) fail_here("invalid long string delimiter", std::string_view(start, 2));
      return one(Tok::LBracket);
    }
    case '.':
      if (p_ + 1 < end_ && p_[1] == '.') {
        if (p_ + 2 < end_ && p_[2] == '.') {
          p_ += 3;
          t.kind = Tok::Dots;
          t.text = std::string_view(start, 3);
          return;
        }
        p_ += 2;
        t.kind = Tok::Concat;
        t.text = std::string_view(start, 2);
        return;
      }
      if (p_ + 1 < end_ && is_digit(p_[1])) return scan_number(t);
      return one(Tok::Dot);
    default:
      if (is_digit(c)) return scan_number(t);
      if (is_alpha(c)) return scan_name(t);
      {
        char shown[16];
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127)
          std::snprintf(shown, sizeof shown, "<\\%d>", static_cast<unsigned char>(c));
        else
          std::snprintf(shown, sizeof shown, "%c", c);
        fail_here("unexpected symbol", shown);
      }
  }
}

void Lexer::scan_name(Token& t) {
  const char* start = p_;
  ++p_;
  while (p_ < end_ && is_alnum(*p_)) ++p_;
  t.text = std::string_view(start, p_ - start);
  t.kind = keyword(t.text);
}

void Lexer::scan_number(Token& t) {
  const char* start = p_;
  // Fast path: a plain decimal integer of at most 18 digits.
  if (*p_ != '0' || p_ + 1 >= end_ || (p_[1] | 0x20) != 'x') {
    // On a long run of digits v wraps around, which unsigned arithmetic allows, and the length
    // test then discards it. Eighteen digits stay below 10^18 and fit. A letter or point right
    // after the digits, as in "12e3", also rules this path out.
    const char* q = p_;
    std::uint64_t v = 0;
    while (q < end_ && is_digit(*q)) v = v * 10 + static_cast<unsigned>(*q++ - '0');
    if (q > start && q - start <= 18 && (q == end_ || !(is_alnum(*q) || *q == '.'))) {
      p_ = q;
      t.kind = Tok::Number;
      t.text = std::string_view(start, q - start);
      t.number = Number{static_cast<double>(v), true};
      return;
    }
    // A plain decimal fraction of at most 15 digits: digits / 10^k is exact
    // to round, since both are exact doubles.
    if (q > start && q < end_ && *q == '.') {
      // The fraction's digits continue in the same v: "12.75" gives v = 1275 and two fraction
      // digits, so 1275 / 100 = 12.75. "3." divides by 1 and is still a float.
      const char* f = q + 1;
      while (f < end_ && is_digit(*f)) v = v * 10 + static_cast<unsigned>(*f++ - '0');
      if (f - start - 1 <= 15 && (f == end_ || !(is_alnum(*f) || *f == '.'))) {
        static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        p_ = f;
        t.kind = Tok::Number;
        t.text = std::string_view(start, f - start);
        t.number = Number{static_cast<double>(v) / kPow10[f - q - 1], false};
        return;
      }
    }
  }
  scan_number_slow(t, start);
}

void Lexer::scan_number_slow(Token& t, const char* start) {
  // The numeral runs as far as the module language's lexer takes it: digits,
  // hex digits, points and exponents with their sign; a letter touching it
  // makes it malformed.
  const char* q = start + 1;
  char e1 = 'e', e2 = 'E';
  // In a hexadecimal numeral "e" is a digit and "p" marks the exponent, so "0x1e+5" ends before
  // the "+", while "1e+5" is taken whole.
  if (*start == '0' && q < end_ && (*q == 'x' || *q == 'X')) {
    ++q;
    e1 = 'p';
    e2 = 'P';
  }
  for (;;) {
    // Tested before the hex digits, because "e" is one of them and the sign in "1e-5" would
    // otherwise be left behind.
    if (q < end_ && (*q == e1 || *q == e2)) {
      ++q;
      if (q < end_ && (*q == '+' || *q == '-')) ++q;
    } else if (q < end_ && (is_xdigit(*q) || *q == '.')) {
      ++q;
    } else {
      break;
    }
  }
  // Takes in the touching letter so that parse_numeral() refuses the text and the message shows
  // it: "3x" is reported as malformed instead of reading as 3 and a name.
  if (q < end_ && is_alpha(*q)) ++q;
  std::string_view text(start, q - start);
  p_ = q;
  if (!parse_numeral(text, t.number)) fail_here("malformed number", text);
  t.kind = Tok::Number;
  t.text = text;
}

// Without a backslash the content stays a view of the source. Otherwise the plain part already
// passed is copied to buffer_ and the rest is decoded behind it, character by character.
void Lexer::scan_short_string(Token& t, char quote) {
  const char* start = p_;
  const char* q = ++p_;
  while (q < end_ && *q != quote && *q != '\\' && *q != '\n' && *q != '\r') ++q;
  if (q < end_ && *q == quote) {
    t.kind = Tok::String;
    t.str = std::string_view(p_, q - p_);
    p_ = q + 1;
    t.text = std::string_view(start, p_ - start);
    return;
  }
  buffer_.assign(p_, q);
  p_ = q;
  for (;;) {
    if (p_ >= end_) fail_here("unfinished string", "<eof>");
    char c = *p_;
    if (c == quote) break;
    if (c == '\n' || c == '\r') fail_here("unfinished string", std::string_view(start, p_ - start));
    if (c == '\\') {
      read_escape(buffer_, start);
    } else {
      buffer_.push_back(c);
      ++p_;
    }
  }
  ++p_;
  t.kind = Tok::String;
  t.str = buffer_;
  t.text = std::string_view(start, p_ - start);
}

void Lexer::read_escape(std::string& out, const char* string_start) {
  ++p_;  // the backslash
  // Runs from the backslash through the character at p_, cut at the end of the source, so "\xG1"
  // is quoted as "\xG".
  auto escape_text = [&](const char* from) { return std::string_view(from, std::min(p_ + 1, end_) - from); };
  const char* esc = p_ - 1;
  if (p_ >= end_) fail_here("unfinished string", "<eof>");
  char c = *p_;
  switch (c) {
    case 'a': out.push_back('\a'); ++p_; return;
    case 'b': out.push_back('\b'); ++p_; return;
    case 'f': out.push_back('\f'); ++p_; return;
    case 'n': out.push_back('\n'); ++p_; return;
    case 'r': out.push_back('\r'); ++p_; return;
    case 't': out.push_back('\t'); ++p_; return;
    case 'v': out.push_back('\v'); ++p_; return;
    case '\\': case '"': case '\'':
      out.push_back(c);
      ++p_;
      return;
    case '\n': case '\r':
      newline();
      out.push_back('\n');
      return;
    case 'x': {
      int v = 0;
      // Exactly two digits are required: "\x41" gives 4 * 16 + 1 = 65, "A". The step comes first
      // because p_ is still on the "x".
      for (int i = 0; i < 2; ++i) {
        ++p_;
        if (p_ >= end_ || !is_xdigit(*p_)) fail_here("hexadecimal digit expected", escape_text(esc));
        v = v * 16 + hex_value(*p_);
      }
      ++p_;
      out.push_back(static_cast<char>(v));
      return;
    }
    case 'u': {
      ++p_;
      if (p_ >= end_ || *p_ != '{') fail_here("missing '{' in \\u{xxxx}", escape_text(esc));
      ++p_;
      if (p_ >= end_ || !is_xdigit(*p_)) fail_here("hexadecimal digit expected", escape_text(esc));
      unsigned long v = 0;
      while (p_ < end_ && is_xdigit(*p_)) {
        // Checked before multiplying: v is then at most 0x7FFFFFF, and one more digit makes at
        // most 0x7FFFFFFF, the largest value append_utf8() takes.
        if (v > (0x7FFFFFFFul >> 4)) fail_here("UTF-8 value too large", escape_text(esc));
        v = v * 16 + static_cast<unsigned long>(hex_value(*p_));
        ++p_;
      }
      if (p_ >= end_ || *p_ != '}') fail_here("missing '}' in \\u{xxxx}", escape_text(esc));
      ++p_;
      append_utf8(out, v);
      return;
    }
    case 'z':
      ++p_;
      while (p_ < end_ && is_space(*p_)) {
        if (*p_ == '\n' || *p_ == '\r')
          newline();
        else
          ++p_;
      }
      return;
    default:
      if (is_digit(c)) {
        int v = 0;
        for (int i = 0; i < 3 && p_ < end_ && is_digit(*p_); ++i) v = v * 10 + (*p_++ - '0');
        if (v > 255) {
          // Steps back onto the last digit, because escape_text() includes the character at p_:
          // "\300" is quoted without what follows it.
          --p_;
          fail_here("decimal escape too large", escape_text(esc));
        }
        out.push_back(static_cast<char>(v));
        return;
      }
      (void)string_start;
      fail_here("invalid escape sequence", escape_text(esc));
  }
}

// With t null the text is a comment and is dropped. p_ must be at the first "[" and level must
// come from long_bracket_level(). Escapes are not decoded.
void Lexer::scan_long_string(Token* t, std::size_t level, int start_line) {
  p_ += level + 2;  // "[", the "="s, "["
  if (p_ < end_ && (*p_ == '\n' || *p_ == '\r')) newline();  // the first line break is not content
  const char* content = p_;
  bool carriage = false;
  for (;;) {
    if (p_ >= end_) {
      fail(line_, std::string(t ? "unfinished long string" : "unfinished long comment") + " (starting at line " +
                      std::to_string(start_line) + ") near '<eof>'");
    }
    char c = *p_;
    if (c == ']') {
      const char* q = p_ + 1;
      std::size_t n = 0;
      while (q < end_ && *q == '=') ++q, ++n;
      if (n == level && q < end_ && *q == ']') {
        const char* close = p_;
        p_ = q + 1;
        if (!t) return;
        if (!carriage) {
          t->str = std::string_view(content, close - content);
          return;
        }
        // Every line break reads as "\n".
        buffer_.clear();
        for (const char* r = content; r < close;) {
          if (*r == '\n' || *r == '\r') {
            char first = *r++;
            if (r < close && (*r == '\n' || *r == '\r') && *r != first) ++r;
            buffer_.push_back('\n');
          } else {
            buffer_.push_back(*r++);
          }
        }
        t->str = buffer_;
        return;
      }
      // Moves one character only: in "]=]==]" at level 2 the second "]" begins the real closer.
      ++p_;
    } else if (c == '\n' || c == '\r') {
      // Looks for the "\r" of a "\n\r" pair before newline() swallows it; missing it would leave
      // the raw pair in the view.
      if (c == '\r' || (p_ + 1 < end_ && p_[1] == '\r')) carriage = true;
      newline();
    } else {
      ++p_;
    }
  }
}

}  // namespace startline::script::detail
