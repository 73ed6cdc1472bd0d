// The widget kit of one runtime: the widget classes (shared tables of fields
// that extensions add operations to), the factories of widgets, elements and
// armatures, the armature data manager, and the kit's own reports of what it
// cannot find. Reports go to stderr and, as "ui_warning" events with a
// `message`, to the runtime.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "platform/engine/runtime_fwd.h"
#include "platform/ui/armature.h"
#include "platform/ui/button.h"
#include "platform/ui/rich_element.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/widget.h"

namespace startline::ui {

class Kit : public std::enable_shared_from_this<Kit> {
 public:
  // Class names, also the globals under which scripts find the classes.
  static constexpr const char* kRichTextClass = "RichText";
  static constexpr const char* kButtonClass = "Button";

  explicit Kit(engine::Runtime& runtime);
  Kit(const Kit&) = delete;
  Kit& operator=(const Kit&) = delete;

  engine::Runtime& runtime() { return runtime_; }
  const std::shared_ptr<WidgetClass>& rich_text_class() const { return rich_text_class_; }
  const std::shared_ptr<WidgetClass>& button_class() const { return button_class_; }

  std::shared_ptr<RichText> create_rich_text();
  std::shared_ptr<Button> create_button();

  ArmatureDataManager& armatures() { return armatures_; }
  // An armature of a registered name; an unknown name is reported and gives
  // an armature that shows nothing.
  std::shared_ptr<Armature> create_armature(const std::string& name);

  void warn(const std::string& message);
  // Reports what an element needs and the kit cannot find: its font file, or
  // the file of an image that is not a sprite-sheet frame. A font is reported
  // once per kit.
  void check_element(const RichElement& element);

 private:
  engine::Runtime& runtime_;
  std::shared_ptr<WidgetClass> rich_text_class_;
  std::shared_ptr<WidgetClass> button_class_;
  ArmatureDataManager armatures_;
  std::set<std::string> missing_fonts_;
};

// The runtime's kit, made and attached on first call; it also sets the globals
// `RichText` and `Button` to the two classes, whose `create` makes a widget.
Kit& install(engine::Runtime& runtime);
// The runtime's kit, or null before `install`.
Kit* find_kit(const engine::Runtime& runtime);

}  // namespace startline::ui
