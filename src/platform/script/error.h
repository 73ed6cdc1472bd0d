// A script error: an exception that carries any value (a table error stays a
// table) and the host's frame stack at the point where it was raised.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "platform/script/value.h"

namespace startline::script {

class ScriptError : public std::exception {
 public:
  ScriptError(Value value, std::vector<std::string> frames)
      : value_(std::move(value)), frames_(std::move(frames)), text_(value_.to_text()) {}
  // Without a host at hand (pure helpers); the host adds no frames then.
  explicit ScriptError(Value value) : ScriptError(std::move(value), {}) {}

  const Value& value() const { return value_; }
  const std::vector<std::string>& frames() const { return frames_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  Value value_;
  std::vector<std::string> frames_;
  std::string text_;
};

}  // namespace startline::script
