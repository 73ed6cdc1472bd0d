#include "platform/script/format.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/script/error.h"
#include "platform/script/numeral.h"

namespace startline::script {

namespace {

// Flags each conversion accepts.
constexpr const char* kFlagsFloat = "-+ #0";
constexpr const char* kFlagsHex = "-#0";  // o, x, X
constexpr const char* kFlagsInt = "-+ 0";  // d, i
constexpr const char* kFlagsUnsigned = "-0";
constexpr const char* kFlagsChar = "-";  // c, p, s
// Longest directive (flags, width, point, precision) before the conversion.
constexpr std::size_t kMaxSpec = 21;

[[noreturn]] void fail(std::string message) { throw ScriptError(Value(std::move(message))); }

// Arguments count from 2: the format text is argument 1, as in the module language.
[[noreturn]] void bad_argument(std::size_t index, const std::string& what) {
  fail("bad argument #" + std::to_string(index + 2) + " to 'format' (" + what + ")");
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A number, or a string that reads as one.
bool to_number(const Value& v, Number& out) {
  if (v.is_number()) {
    out = v.as_number_value();
    return true;
  }
  if (v.is_string()) return detail::parse_numeral(v.as_string(), out);
  return false;
}

double check_number(std::span<const Value> args, std::size_t i) {
  Number n;
  if (!to_number(args[i], n)) bad_argument(i, std::string("number expected, got ") + args[i].type_name());
  return n.value;
}

long long check_integer(std::span<const Value> args, std::size_t i) {
  Number n;
  if (!to_number(args[i], n)) bad_argument(i, std::string("number expected, got ") + args[i].type_name());
  double d = n.value;
  // A float counts when its value is an integer inside the 64-bit range.
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0) || d != std::floor(d))
    bad_argument(i, "number has no integer representation");
  return static_cast<long long>(d);
}

// `form` is "%" + flags, width, precision + conversion. The flags must be
// ones the conversion takes, width and precision at most two digits each.
void check_spec(const std::string& form, const char* flags, bool precision) {
  const char* spec = form.c_str() + 1;
  spec += std::strspn(spec, flags);
  if (*spec != '0') {
    for (int i = 0; i < 2 && is_digit(*spec); ++i) ++spec;
    if (*spec == '.' && precision) {
      ++spec;
      for (int i = 0; i < 2 && is_digit(*spec); ++i) ++spec;
    }
  }
  // Word for word the reference interpreter's message, printf's own term for
  // a directive included, so that scripts see one text whichever formats.
  if (!is_alpha(*spec)) fail("invalid conversion specification: '" + form + "'");
}

template <class... A>
void append_printf(std::string& out, const std::string& form, A... args) {
  char buf[512];
  int n = std::snprintf(buf, sizeof buf, form.c_str(), args...);
  if (n < 0) fail("invalid conversion '" + form + "' to 'format'");
  if (static_cast<std::size_t>(n) < sizeof buf) {
    out.append(buf, static_cast<std::size_t>(n));
    return;
  }
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), form.c_str(), args...);
  out.append(big.data(), static_cast<std::size_t>(n));
}

// The form with a length modifier before the conversion ("%5d" -> "%5lld").
std::string with_length(const std::string& form, const char* length) {
  return form.substr(0, form.size() - 1) + length + form.back();
}

void append_quoted_string(std::string& out, const std::string& s) {
  out.push_back('"');
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '"' || c == '\\' || c == '\n') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c < 32 || c == 127) {
      // Three digits when a digit follows, so that it does not join the escape.
      bool digit_next = i + 1 < s.size() && is_digit(s[i + 1]);
      char buf[8];
      std::snprintf(buf, sizeof buf, digit_next ? "\\%03d" : "\\%d", c);
      out += buf;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  out.push_back('"');
}

// %q: the value as a literal of the module language that reads back as it.
void append_literal(std::string& out, std::span<const Value> args, std::size_t i) {
  const Value& v = args[i];
  switch (v.type()) {
    case Type::String:
      append_quoted_string(out, v.as_string());
      return;
    case Type::Number: {
      double d = v.as_number();
      if (v.is_integer() && d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
        long long n = static_cast<long long>(d);
        if (d == -9223372036854775808.0)
          append_printf(out, "0x%llx", n);  // the only integer whose decimal form reads as a float
        else
          append_printf(out, "%lld", n);
      } else if (d == HUGE_VAL) {
        out += "1e9999";
      } else if (d == -HUGE_VAL) {
        out += "-1e9999";
      } else if (d != d) {
        out += "(0/0)";
      } else {
        append_printf(out, "%a", d);
      }
      return;
    }
    case Type::Nil:
    case Type::Boolean:
      out += v.to_text();
      return;
    default:
      bad_argument(i, "value has no literal form");
  }
}

}  // namespace

std::string format(std::string_view fmt, std::span<const Value> args) {
  std::string out;
  out.reserve(fmt.size() + 16);
  std::size_t next_arg = 0;
  std::size_t i = 0;
  while (i < fmt.size()) {
    char c = fmt[i++];
    if (c != '%') {
      out.push_back(c);
      continue;
    }
    if (i < fmt.size() && fmt[i] == '%') {
      out.push_back('%');
      ++i;
      continue;
    }
    std::size_t arg = next_arg++;
    if (arg >= args.size()) bad_argument(arg, "no value");
    // The directive: flags, width and precision, then the conversion.
    std::size_t start = i;
    while (i < fmt.size() && std::strchr("-+ #0123456789.", fmt[i]) != nullptr && fmt[i] != '\0') ++i;
    if (i - start >= kMaxSpec) fail("invalid format string to 'format'");
    char conversion = i < fmt.size() ? fmt[i] : '\0';
    std::string form = "%" + std::string(fmt.substr(start, i - start));
    if (conversion != '\0') form.push_back(conversion);
    const bool modifiers = i > start;
    if (i < fmt.size()) ++i;

    switch (conversion) {
      case 'c': {
        check_spec(form, kFlagsChar, false);
        long long n = check_integer(args, arg);
        append_printf(out, form, static_cast<int>(n));
        break;
      }
      case 'd': case 'i': {
        long long n = check_integer(args, arg);
        check_spec(form, kFlagsInt, true);
        append_printf(out, with_length(form, "ll"), n);
        break;
      }
      case 'u': {
        long long n = check_integer(args, arg);
        check_spec(form, kFlagsUnsigned, true);
        append_printf(out, with_length(form, "ll"), n);
        break;
      }
      case 'o': case 'x': case 'X': {
        long long n = check_integer(args, arg);
        check_spec(form, kFlagsHex, true);
        append_printf(out, with_length(form, "ll"), n);
        break;
      }
      case 'a': case 'A': {
        check_spec(form, kFlagsFloat, true);
        append_printf(out, form, check_number(args, arg));
        break;
      }
      case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': {
        double n = check_number(args, arg);
        check_spec(form, kFlagsFloat, true);
        append_printf(out, form, n);
        break;
      }
      case 'p': {
        check_spec(form, kFlagsChar, false);
        const Value& v = args[arg];
        const void* p = v.is_table()      ? static_cast<const void*>(v.table_ptr().get())
                        : v.is_function() ? static_cast<const void*>(v.function_ptr().get())
                        : v.is_object()   ? static_cast<const void*>(v.object_ptr().get())
                                          : nullptr;
        if (p)
          append_printf(out, form, p);
        else
          append_printf(out, form.substr(0, form.size() - 1) + "s", "(null)");
        break;
      }
      case 'q':
        if (modifiers) fail("specifier '%q' cannot have modifiers");
        append_literal(out, args, arg);
        break;
      case 's': {
        std::string text = args[arg].to_text();
        if (!modifiers) {
          out += text;
          break;
        }
        if (text.find('\0') != std::string::npos) bad_argument(arg, "string contains zeros");
        check_spec(form, kFlagsChar, true);
        if (form.find('.') == std::string::npos && text.size() >= 100)
          out += text;  // no precision, and longer than any width
        else
          append_printf(out, form, text.c_str());
        break;
      }
      default:
        fail("invalid conversion '" + form + "' to 'format'");
    }
  }
  return out;
}

}  // namespace startline::script
