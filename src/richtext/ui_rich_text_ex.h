// The rich-text widget extension: when its module is loaded it gives every
// rich-text widget of the kit the operations setText, addText,
// addRichElementByLabel, enableOutline, pushBack, removeAll, getElements and
// reInit, which fill the widget from markup text. The module's own value is a
// table holding `color_parse`.
#pragma once

#include "platform/engine/runtime_fwd.h"

namespace startline::richtext {

inline constexpr const char* kUIRichTextExModule = "framework/extends/UIRichTextEx";
// The extension loads the parser by this exact path.
inline constexpr const char* kLabelParserRequirePath = "framework.extends.labelparser";
inline constexpr const char* kFaceArmatureFile = "UI/Armature/Face/Face.ExportJson";
inline constexpr const char* kFaceArmature = "Face";

inline constexpr int kDefaultFontSize = 20;
inline constexpr const char* kDefaultFont = "UI/fonts1/simhei.ttf";

// Registers the module with the runtime's host (the kit is installed when the
// module loads). The parser module must be registered by the time it loads.
void register_rich_text_ex(engine::Runtime& runtime);

}  // namespace startline::richtext
