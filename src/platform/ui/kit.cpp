#include "platform/ui/kit.h"

#include <cstdio>

#include "platform/engine/runtime.h"
#include "platform/script/make.h"

namespace startline::ui {

using script::Value;

Kit::Kit(engine::Runtime& runtime)
    : runtime_(runtime),
      rich_text_class_(std::make_shared<WidgetClass>(kRichTextClass)),
      button_class_(std::make_shared<WidgetClass>(kButtonClass)),
      armatures_(runtime.files(), [this](const std::string& m) { warn(m); }) {}

std::shared_ptr<RichText> Kit::create_rich_text() {
  return std::make_shared<RichText>(rich_text_class_, weak_from_this());
}

std::shared_ptr<Button> Kit::create_button() { return std::make_shared<Button>(button_class_); }

std::shared_ptr<Armature> Kit::create_armature(const std::string& name) {
  auto data = armatures_.armature(name);
  if (!data) warn("armature not registered: " + name);
  return std::make_shared<Armature>(name, std::move(data), [this](const std::string& m) { warn(m); });
}

void Kit::warn(const std::string& message) {
  std::fprintf(stderr, "ui: %s\n", message.c_str());
  runtime_.report("ui_warning", script::record({{"message", message}}));
}

void Kit::check_element(const RichElement& element) {
  if (element.element_kind() == ElementKind::Text) {
    const std::string& font = static_cast<const RichElementText&>(element).font();
    if (missing_fonts_.count(font)) return;
    if (!runtime_.files().full_path_for(font)) {
      missing_fonts_.insert(font);
      warn("font not found: " + font + " (the default face is used)");
    }
  } else if (element.element_kind() == ElementKind::Image) {
    const auto& image = static_cast<const RichElementImage&>(element);
    // Sprite-sheet frames are names in sheets loaded elsewhere, not files.
    if (image.texture_type() == TextureType::LocalFile && !runtime_.files().full_path_for(image.image_path()))
      warn("image not found: " + image.image_path());
  }
}

Kit& install(engine::Runtime& runtime) {
  if (Kit* kit = find_kit(runtime)) return *kit;
  auto kit = std::make_shared<Kit>(runtime);
  runtime.attach<Kit>(kit);
  std::weak_ptr<Kit> weak = kit;
  kit->rich_text_class()->set_factory(script::function("RichText.create", [weak](script::Host& host, auto) {
    auto k = weak.lock();
    if (!k) host.raise_text("RichText.create: the widget kit is gone");
    return Value(k->create_rich_text());
  }));
  kit->button_class()->set_factory(script::function("Button.create", [weak](script::Host& host, auto) {
    auto k = weak.lock();
    if (!k) host.raise_text("Button.create: the widget kit is gone");
    return Value(k->create_button());
  }));
  runtime.host().set_global(Kit::kRichTextClass, Value(kit->rich_text_class()));
  runtime.host().set_global(Kit::kButtonClass, Value(kit->button_class()));
  return *kit;
}

Kit* find_kit(const engine::Runtime& runtime) { return runtime.service<Kit>(); }

}  // namespace startline::ui
