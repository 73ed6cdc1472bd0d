// The elements a rich-text widget shows: text (plain, underlined link, or
// outlined), an image, a custom node, a line break. Each carries the tag its
// maker gave it, a colour and an opacity (0 to 255).
#pragma once

#include <memory>
#include <string>

#include "platform/engine/node.h"
#include "platform/script/value.h"
#include "platform/ui/color.h"

namespace startline::ui {

enum class ElementKind { Text, Image, CustomNode, NewLine };
// "text", "image", "custom", "newline".
const char* element_kind_name(ElementKind kind);

class RichElement : public script::Object {
 public:
  const char* kind() const override { return "RichElement"; }
  ElementKind element_kind() const { return kind_; }
  int tag() const { return tag_; }
  const Color3& color() const { return color_; }
  int opacity() const { return opacity_; }
  // "kind", "tag", "color", "opacity" and the fields of the element's kind.
  script::Value field(const std::string& name) const override;

 protected:
  RichElement(ElementKind kind, int tag, Color3 color, int opacity)
      : kind_(kind), tag_(tag), color_(color), opacity_(opacity) {}

 private:
  ElementKind kind_;
  int tag_;
  Color3 color_;
  int opacity_;
};
using RichElementPtr = std::shared_ptr<RichElement>;

enum class TextStyle { Plain, Link, Outline };
// "plain", "link", "outline".
const char* text_style_name(TextStyle style);

class RichElementText : public RichElement {
 public:
  RichElementText(int tag, Color3 color, int opacity, std::string text, std::string font, double size)
      : RichElement(ElementKind::Text, tag, color, opacity),
        text_(std::move(text)),
        font_(std::move(font)),
        size_(size) {}
  static std::shared_ptr<RichElementText> create(int tag, Color3 color, int opacity, std::string text,
                                                 std::string font, double size) {
    return std::make_shared<RichElementText>(tag, color, opacity, std::move(text), std::move(font), size);
  }

  // Underlined text that leads to `url` when touched.
  void set_link(std::string url) {
    style_ = TextStyle::Link;
    url_ = std::move(url);
  }
  void set_outline(Color3 color, double size) {
    style_ = TextStyle::Outline;
    outline_color_ = color;
    outline_size_ = size;
  }

  const std::string& text() const { return text_; }
  const std::string& font() const { return font_; }
  double font_size() const { return size_; }
  TextStyle style() const { return style_; }
  const std::string& url() const { return url_; }
  const Color3& outline_color() const { return outline_color_; }
  double outline_size() const { return outline_size_; }
  script::Value field(const std::string& name) const override;

 private:
  std::string text_;
  std::string font_;
  double size_;
  TextStyle style_ = TextStyle::Plain;
  std::string url_;
  Color3 outline_color_ = kBlack;
  double outline_size_ = 0;
};

// 0: a separate image file found through the search paths; 1: a frame of a
// sprite sheet the kit has loaded.
enum class TextureType { LocalFile = 0, SpriteFrame = 1 };

class RichElementImage : public RichElement {
 public:
  RichElementImage(int tag, Color3 color, int opacity, std::string path, std::string url, TextureType type)
      : RichElement(ElementKind::Image, tag, color, opacity),
        path_(std::move(path)),
        url_(std::move(url)),
        texture_type_(type) {}
  static std::shared_ptr<RichElementImage> create(int tag, Color3 color, int opacity, std::string path,
                                                  std::string url, TextureType type) {
    return std::make_shared<RichElementImage>(tag, color, opacity, std::move(path), std::move(url), type);
  }
  const std::string& image_path() const { return path_; }
  const std::string& url() const { return url_; }
  TextureType texture_type() const { return texture_type_; }
  script::Value field(const std::string& name) const override;

 private:
  std::string path_;
  std::string url_;
  TextureType texture_type_;
};

class RichElementCustomNode : public RichElement {
 public:
  RichElementCustomNode(int tag, Color3 color, int opacity, engine::NodePtr node)
      : RichElement(ElementKind::CustomNode, tag, color, opacity), node_(std::move(node)) {}
  static std::shared_ptr<RichElementCustomNode> create(int tag, Color3 color, int opacity, engine::NodePtr node) {
    return std::make_shared<RichElementCustomNode>(tag, color, opacity, std::move(node));
  }
  const engine::NodePtr& node() const { return node_; }
  script::Value field(const std::string& name) const override;

 private:
  engine::NodePtr node_;
};

class RichElementNewLine : public RichElement {
 public:
  RichElementNewLine(int tag, Color3 color, int opacity) : RichElement(ElementKind::NewLine, tag, color, opacity) {}
  static std::shared_ptr<RichElementNewLine> create(int tag, Color3 color, int opacity) {
    return std::make_shared<RichElementNewLine>(tag, color, opacity);
  }
};

}  // namespace startline::ui
