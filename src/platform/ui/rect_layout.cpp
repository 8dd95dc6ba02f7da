/*
 * Reads and writes a UI rect's position straight through its object's transform, so no second copy
 * can drift from it. Scene data goes through the same setter, after a check.
 */
#include <cmath>

#include "platform/engine/object.hpp"
#include "platform/scene_data/reflect.hpp"
#include "platform/ui/ui.hpp"

namespace nl {

glm::vec2 RectLayout::anchored_position() const {
  const glm::vec3& p = object().transform.local_position;
  return {p.x, p.y};
}

void RectLayout::set_anchored_position(glm::vec2 p) {
  // Only x and y are written; the object's local z keeps its value.
  glm::vec3& t = object().transform.local_position;
  t.x = p.x;
  t.y = p.y;
}

NL_REGISTER_TYPE(RectLayout) {
  t.field("anchor_min", &RectLayout::anchor_min)
      .field("anchor_max", &RectLayout::anchor_max)
      .field("pivot", &RectLayout::pivot)
      .property<glm::vec2>(
          "anchored_position", [](const RectLayout& r) { return r.anchored_position(); },
          [](RectLayout& r, glm::vec2 p) {
            // It is the transform's position, which must stay finite.
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) throw BindError("an array of 2 finite numbers");
            // Reached only when both numbers are finite, so a rejected pair changes neither
            // coordinate.
            r.set_anchored_position(p);
          })
      .field("size", &RectLayout::size);
}

}  // namespace nl
