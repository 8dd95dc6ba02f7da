/*
 * Registers a label's string, colour and font size for access by name.
 */
#include "platform/scene_data/reflect.hpp"
#include "platform/ui/ui.hpp"

namespace nl {

NL_REGISTER_TYPE(Text) {
  t.field("text", &Text::text).field("color", &Text::color).field("font_size", &Text::font_size);
}

}  // namespace nl
