#include "platform/scene_data/reflect.hpp"
#include "platform/ui/ui.hpp"

namespace nl {

NL_REGISTER_TYPE(RectLayout) {
  t.field("anchor_min", &RectLayout::anchor_min)
      .field("anchor_max", &RectLayout::anchor_max)
      .field("pivot", &RectLayout::pivot)
      .field("anchored_position", &RectLayout::anchored_position)
      .field("size", &RectLayout::size);
}

}  // namespace nl
