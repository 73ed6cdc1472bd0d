// Widgets as scripts see them. A widget class is a table of fields shared by
// every widget of the class (defaults and methods); an extension module adds
// operations to a class by setting fields on it. A widget reads a class field
// until it sets its own field of the same name.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/node.h"
#include "platform/script/value.h"

namespace startline::ui {

class WidgetClass : public script::Object {
 public:
  explicit WidgetClass(std::string name) : name_(std::move(name)), fields_(script::Table::make()) {}
  const char* kind() const override { return name_.c_str(); }
  const std::string& name() const { return name_; }

  script::Table& fields() { return *fields_; }
  const script::Table& fields() const { return *fields_; }
  void set(std::string_view name, script::Value v) { fields_->set(name, std::move(v)); }
  script::Value get(std::string_view name) const { return fields_->get(name); }

  // The class's fields, then `create` (the factory the kit installs).
  script::Value field(const std::string& name) const override;
  void set_factory(script::Value create) { create_ = std::move(create); }

 private:
  std::string name_;
  script::TablePtr fields_;
  script::Value create_;
};

class Widget : public engine::Node {
 public:
  explicit Widget(std::shared_ptr<WidgetClass> cls) : class_(std::move(cls)) {}
  const char* kind() const override { return class_->name().c_str(); }
  const std::shared_ptr<WidgetClass>& widget_class() const { return class_; }

  // The widget's own field, else the class's.
  script::Value field(const std::string& name) const override;
  script::Value own_field(std::string_view name) const { return own_->get(name); }
  bool has_own_field(std::string_view name) const { return !own_->get(name).is_nil(); }
  void set_field(std::string_view name, script::Value v) { own_->set(name, std::move(v)); }

 private:
  std::shared_ptr<WidgetClass> class_;
  script::TablePtr own_ = script::Table::make();
};

}  // namespace startline::ui
