// Sliders: a slide clamps to the range and, when the value moves, reaches
// `on_change` with the new value at the next UI step.
#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/engine/engine.hpp"
#include "platform/scene_data/reflect.hpp"
#include "platform/ui/ui.hpp"

namespace nl {
namespace {

// A reversed range (min above max, from scene data) still clamps sensibly.
float clamped(float v, float lo, float hi) { return std::clamp(v, std::min(lo, hi), std::max(lo, hi)); }

}  // namespace

void Slider::slide(float v) {
  if (std::isnan(v)) return;
  const float next = clamped(v, min, max);
  if (next == value) return;
  value = next;
  if (on_change.empty()) return;
  engine().queue_ui_event([action = on_change, next] { invoke(action, nlohmann::json(next)); });
}

void Slider::set_value_without_notify(float v) {
  if (std::isnan(v)) return;
  value = clamped(v, min, max);
}

NL_REGISTER_TYPE(Slider) {
  t.field("value", &Slider::value)
      .field("min", &Slider::min)
      .field("max", &Slider::max)
      .field("on_change", &Slider::on_change)
      .op("slide", &Slider::slide);
}

}  // namespace nl
