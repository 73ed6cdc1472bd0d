// A runtime over the packaged resources with the widget extensions
// registered, and a compact one-line form of rich elements to compare against.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/runtime.h"
#include "platform/script/host.h"
#include "platform/ui/armature.h"
#include "platform/ui/kit.h"
#include "richtext/ui_extensions.h"
#include "support/files.h"

namespace startline::richtext::testing {

// The resource root is a macro fixed at build time, while the writable path is asked for anew on
// each call.
inline engine::RuntimeSettings widget_settings() {
  engine::RuntimeSettings s;
  s.resources_root = STARTLINE_RES_DIR;
  s.writable_path = testing_support::path_for_current_test("startline-richtext");
  return s;
}

// %g drops trailing zeros, so 255.0 prints as 255 while 127.5 keeps its fraction. A %g value takes
// at most 13 characters, so three of them with the punctuation stay well under the 96 bytes.
inline std::string channels(const ui::Color3& c) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%g,%g,%g)", c.r, c.g, c.b);
  return buf;
}

// "text 1 'hi' (255,255,255)/255 UI/fonts1/simhei.ttf 20", with " link=URL" or
// " outline=(r,g,b)/size"; "image 2 'a.png' (255,255,255)/255 url='' type=0";
// "custom 3 Face face3"; "newline 4".
inline std::string describe(const ui::RichElement& e) {
  std::string out = std::string(ui::element_kind_name(e.element_kind())) + " " + std::to_string(e.tag());
  char num[64];
  switch (e.element_kind()) {
    case ui::ElementKind::Text: {
      // The static casts in this switch are unchecked: they rely on element_kind() agreeing with
      // the object's real class.
      const auto& t = static_cast<const ui::RichElementText&>(e);
      std::snprintf(num, sizeof num, "%g", t.font_size());
      out += " '" + t.text() + "' " + channels(t.color()) + "/" + std::to_string(t.opacity()) + " " + t.font() + " " + num;
      // An element has one style, so at most one of the two suffixes appears; other styles add
      // nothing to the line.
      if (t.style() == ui::TextStyle::Link) out += " link=" + t.url();
      if (t.style() == ui::TextStyle::Outline) {
        std::snprintf(num, sizeof num, "%g", t.outline_size());
        out += " outline=" + channels(t.outline_color()) + "/" + num;
      }
      break;
    }
    case ui::ElementKind::Image: {
      const auto& i = static_cast<const ui::RichElementImage&>(e);
      out += " '" + i.image_path() + "' " + channels(i.color()) + "/" + std::to_string(i.opacity()) + " url='" +
             i.url() + "' type=" + std::to_string(static_cast<int>(i.texture_type()));
      break;
    }
    case ui::ElementKind::CustomNode: {
      const auto& c = static_cast<const ui::RichElementCustomNode&>(e);
      // The cast gives null for a node that is not an armature, and the line then ends after the
      // kind and tag.
      auto armature = std::dynamic_pointer_cast<ui::Armature>(c.node());
      if (armature) {
        out += " " + armature->armature_name();
        // Skipped when empty, so that the line does not end in a stray space.
        if (!armature->animation().empty()) out += " " + armature->animation();
      }
      break;
    }
    case ui::ElementKind::NewLine: break;
  }
  return out;
}

// Keeps the elements' order, so a test can compare a whole widget with one list of strings.
inline std::vector<std::string> describe_all(const ui::RichText& w) {
  std::vector<std::string> out;
  for (const auto& e : w.rich_elements()) out.push_back(describe(*e));
  return out;
}

class WidgetTest : public ::testing::Test {
 protected:
  WidgetTest() {
    register_ui_extensions(runtime);
    // The sink receives a view, so each line is copied into `printed` to outlast the call.
    host().set_print_sink([this](std::string_view line) { printed.emplace_back(line); });
  }

  script::Host& host() { return runtime.host(); }
  ui::Kit& kit() { return ui::install(runtime); }

  // Built by its initializer before the constructor body runs, which is why the body can already
  // register extensions and reach the host.
  engine::Runtime runtime{widget_settings()};
  std::vector<std::string> printed;
};

}  // namespace startline::richtext::testing
