#include "platform/ui/rich_text.h"

#include <algorithm>

#include "platform/ui/kit.h"

namespace startline::ui {

void RichText::push_back_element(const RichElementPtr& element) {
  if (!element) return;
  if (auto kit = kit_.lock()) kit->check_element(*element);
  elements_.push_back(element);
  if (element->element_kind() == ElementKind::CustomNode) {
    if (const auto& node = static_cast<const RichElementCustomNode&>(*element).node()) add_child(node);
  }
}

bool RichText::remove_element(const RichElement* element) {
  auto it = std::find_if(elements_.begin(), elements_.end(), [&](const RichElementPtr& e) { return e.get() == element; });
  if (it == elements_.end()) return false;
  return remove_element_at(static_cast<std::size_t>(it - elements_.begin()));
}

bool RichText::remove_element_at(std::size_t index) {
  if (index >= elements_.size()) return false;
  RichElementPtr element = elements_[index];
  elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(index));
  if (element->element_kind() == ElementKind::CustomNode) {
    const auto& node = static_cast<const RichElementCustomNode&>(*element).node();
    if (node && node->parent() == this) remove_child(node.get());
  }
  return true;
}

std::string RichText::describe_self() const {
  return Node::describe_self() + " (" + std::to_string(elements_.size()) + " elements)";
}

}  // namespace startline::ui
