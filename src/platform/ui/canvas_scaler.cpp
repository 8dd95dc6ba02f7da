/*
 * Turns a window size into one scale factor by comparing its width and height with the reference
 * resolution.
 */
#include <algorithm>
#include <cmath>

#include "platform/scene_data/reflect.hpp"
#include "platform/ui/ui.hpp"

namespace nl {

float CanvasScaler::scale_for(glm::vec2 screen) const {
  const glm::vec2 ref = reference_resolution;
  // Keeps zero or negative sizes out of the divisions and logarithms below.
  if (screen.x <= 0 || screen.y <= 0 || ref.x <= 0 || ref.y <= 0) return 1;
  const float wx = screen.x / ref.x, hy = screen.y / ref.y;
  if (mode == "expand") return std::min(wx, hy);
  if (mode == "shrink") return std::max(wx, hy);
  const float t = std::clamp(match, 0.0f, 1.0f);
  // Blending logarithms makes opposite ratios cancel: 2 and 0.5 at t = 0.5 give 1, where a plain
  // average gives 1.25.
  return std::exp2(std::lerp(std::log2(wx), std::log2(hy), t));
}

NL_REGISTER_TYPE(CanvasScaler) {
  t.field("reference_resolution", &CanvasScaler::reference_resolution)
      .property<std::string>(
          "mode", [](const CanvasScaler& c) { return c.mode; },
          [](CanvasScaler& c, std::string m) {
            // Throwing before the assignment leaves the previous mode in place.
            if (m != "expand" && m != "shrink" && m != "match") throw BindError("\"expand\", \"shrink\" or \"match\"");
            c.mode = std::move(m);
          })
      .field("match", &CanvasScaler::match);
}

}  // namespace nl
