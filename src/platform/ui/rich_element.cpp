#include "platform/ui/rich_element.h"

namespace startline::ui {

using script::Value;

const char* element_kind_name(ElementKind kind) {
  switch (kind) {
    case ElementKind::Text: return "text";
    case ElementKind::Image: return "image";
    case ElementKind::CustomNode: return "custom";
    case ElementKind::NewLine: return "newline";
  }
  return "?";
}

const char* text_style_name(TextStyle style) {
  switch (style) {
    case TextStyle::Plain: return "plain";
    case TextStyle::Link: return "link";
    case TextStyle::Outline: return "outline";
  }
  return "?";
}

Value RichElement::field(const std::string& name) const {
  if (name == "kind") return element_kind_name(kind_);
  if (name == "tag") return tag_;
  if (name == "color") return color_value(color_);
  if (name == "opacity") return opacity_;
  return {};
}

Value RichElementText::field(const std::string& name) const {
  if (name == "text") return text_;
  if (name == "font") return font_;
  if (name == "size") return size_;
  if (name == "style") return text_style_name(style_);
  if (style_ == TextStyle::Link && name == "url") return url_;
  if (style_ == TextStyle::Outline && name == "outline_color") return color_value(outline_color_);
  if (style_ == TextStyle::Outline && name == "outline_size") return outline_size_;
  return RichElement::field(name);
}

Value RichElementImage::field(const std::string& name) const {
  if (name == "image") return path_;
  if (name == "url") return url_;
  if (name == "texture_type") return static_cast<int>(texture_type_);
  return RichElement::field(name);
}

Value RichElementCustomNode::field(const std::string& name) const {
  if (name == "node") return Value(node_);
  return RichElement::field(name);
}

}  // namespace startline::ui
