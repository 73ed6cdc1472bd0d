#include "platform/ui/widget.h"

namespace startline::ui {

script::Value WidgetClass::field(const std::string& name) const {
  script::Value v = fields_->get(std::string_view(name));
  if (v.is_nil() && name == "create") return create_;
  return v;
}

script::Value Widget::field(const std::string& name) const {
  script::Value v = own_->get(std::string_view(name));
  return v.is_nil() ? class_->get(name) : v;
}

}  // namespace startline::ui
