// The data-module reader. A data module is a file in the module language's
// table syntax; it is read, never executed. Accepted statements:
//   local NAME = EXPR      NAME = EXPR      NAME.FIELD = EXPR
//   NAME[EXPR] = EXPR      return EXPR      (and chains: a.b[c].d = EXPR)
// with comments and optional ";". Expressions are only literals (nil,
// booleans, decimal and hexadecimal numbers, every string form with its
// escapes), table constructors, unary minus on a number, and references to
// locals and globals (with field and index access). Anything else (a call, a
// function, an operator) is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/script/value.h"

namespace startline::script {

// A module of more bytes than this is refused unread ("CHUNK:1: ..."); the
// largest shipped module has some kilobytes. What a module builds is bounded
// too, and so is how deep its tables nest, however they were made.
inline constexpr std::size_t kMaxDataModuleBytes = std::size_t{16} << 20;

// Reads `source` and returns the value of its `return` (nil without one).
// Assignments to globals and to tables that existed before the module go to
// `globals` only when the whole module has been read without error: a module
// that fails changes nothing. Errors are ScriptError with a text message
// "CHUNK:LINE: what went wrong".
Value read_data_module(std::string_view source, std::string_view chunkname, Table& globals);

// Throws the reader's error for a module of `size` bytes when that is over
// kMaxDataModuleBytes; for callers that know the size before reading.
void check_data_module_size(std::uintmax_t size, std::string_view chunkname);

}  // namespace startline::script
