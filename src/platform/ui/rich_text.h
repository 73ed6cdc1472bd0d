// The rich-text widget: shows the elements pushed into it, in the order they
// were pushed. A custom-node element's node becomes a child of the widget
// while its element is in it.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/rich_element.h"
#include "platform/ui/widget.h"

namespace startline::ui {

class Kit;

class RichText : public Widget {
 public:
  RichText(std::shared_ptr<WidgetClass> cls, std::weak_ptr<Kit> kit) : Widget(std::move(cls)), kit_(std::move(kit)) {}

  // Appends the element; the kit reports what it cannot find for it (font,
  // image), and shows the element all the same.
  void push_back_element(const RichElementPtr& element);
  // Removes the element if the widget holds it; false when it does not.
  bool remove_element(const RichElement* element);
  bool remove_element_at(std::size_t index);
  const std::vector<RichElementPtr>& rich_elements() const { return elements_; }

  std::string describe_self() const override;

 private:
  std::weak_ptr<Kit> kit_;
  std::vector<RichElementPtr> elements_;
};

}  // namespace startline::ui
