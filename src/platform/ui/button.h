// The button: a title with a colour and a renderer node that draws the
// button's picture, normally or in grey.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/node.h"
#include "platform/ui/color.h"
#include "platform/ui/widget.h"

namespace startline::ui {

// A node that draws a picture; it keeps whether it draws it in grey.
class RendererNode : public engine::Node {
 public:
  explicit RendererNode(std::string image = {}) : image_(std::move(image)) {}
  const char* kind() const override { return "Renderer"; }
  const std::string& image_path() const { return image_; }
  void set_image_path(std::string path) { image_ = std::move(path); }
  bool grey() const { return grey_; }
  void set_grey(bool grey) { grey_ = grey; }
  std::string describe_self() const override;

 private:
  std::string image_;
  bool grey_ = false;
};

class Button : public Widget {
 public:
  explicit Button(std::shared_ptr<WidgetClass> cls);

  const std::string& title() const { return title_; }
  void set_title(std::string title) { title_ = std::move(title); }
  // Kept exactly as set, fractions included; white on a new button.
  const Color3& title_color() const { return title_color_; }
  void set_title_color(const Color3& c) { title_color_ = c; }
  const std::shared_ptr<RendererNode>& renderer() const { return renderer_; }

  std::string describe_self() const override;

 private:
  std::string title_;
  Color3 title_color_ = kWhite;
  std::shared_ptr<RendererNode> renderer_;
};

}  // namespace startline::ui
