// A fresh runtime over the packaged resources, with its own writable folder,
// and its widget kit.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/runtime.h"
#include "platform/ui/kit.h"
#include "support/files.h"

namespace startline::ui::testing {

inline engine::RuntimeSettings kit_settings(const std::filesystem::path& resources = STARTLINE_RES_DIR) {
  engine::RuntimeSettings s;
  s.resources_root = resources;
  s.writable_path = testing_support::path_for_current_test("startline-ui");
  return s;
}

class KitTest : public ::testing::Test {
 protected:
  engine::Runtime runtime{kit_settings()};
  Kit& kit = install(runtime);

  std::vector<std::string> warnings() const {
    std::vector<std::string> out;
    for (const auto& e : runtime.events())
      if (e.kind == "ui_warning") out.push_back(e.detail.get(script::Value("message")).to_text());
    return out;
  }
};

}  // namespace startline::ui::testing
