#include "platform/script/reader.h"

#include "platform/script/error.h"

namespace startline::script {

Value read_data_module(std::string_view, std::string_view chunkname, Table&) {
  throw ScriptError(Value(std::string(chunkname) + ":1: data-module reader not built yet"));
}

}  // namespace startline::script
