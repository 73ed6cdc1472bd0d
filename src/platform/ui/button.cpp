#include "platform/ui/button.h"

#include <cstdio>

namespace startline::ui {

std::string RendererNode::describe_self() const {
  std::string out = Node::describe_self();
  if (!image_.empty()) out += " " + image_;
  return out + (grey_ ? " grey" : " normal");
}

Button::Button(std::shared_ptr<WidgetClass> cls)
    : Widget(std::move(cls)), renderer_(std::make_shared<RendererNode>()) {
  add_child(renderer_);
}

std::string Button::describe_self() const {
  char buf[96];
  std::snprintf(buf, sizeof buf, " title colour (%g, %g, %g)", title_color_.r, title_color_.g, title_color_.b);
  return Node::describe_self() + " \"" + title_ + "\"" + buf;
}

}  // namespace startline::ui
