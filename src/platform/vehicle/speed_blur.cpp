/*
 * Maps a car's speed to the alpha of the image on the same object, leaving its other colour
 * channels alone. The car is the assigned one, or else a tagged one that is looked up and
 * remembered.
 */
#include "platform/vehicle/speed_blur.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/scene_data/reflect.hpp"
#include "platform/ui/ui.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace nl {

void SpeedBlur::on_frame() {
  auto* image = get_component<Image>();
  if (!image) return;
  const VehicleController* v = vehicle.get();
  if (!v) {
    // The search is repeated only once the remembered car is gone, inactive or no longer tagged.
    if (!found_ || !found_->is_active_and_enabled() || found_->object().tag != "Player") {
      found_.reset();
      engine().for_each_active<VehicleController>([&](VehicleController& c) {
        if (!found_ && c.object().tag == "Player") found_ = Ref<VehicleController>(&c);
      });
    }
    v = found_.get();
  }
  const float kmh = v ? std::abs(v->speed_kmh()) : 0.0f;
  // At least 1, so equal or reversed limits cannot divide by zero.
  const float span = std::max(full_kmh - from_kmh, 1.0f);
  // With the defaults, 100 km/h gives 60 / 120 = 0.5 and an alpha of 0.5. A NaN would pass through
  // clamp, hence the finite check.
  const float t = std::isfinite(kmh) ? std::clamp((kmh - from_kmh) / span, 0.0f, 1.0f) : 0.0f;
  image->color.a = least + (most - least) * t;
}

NL_REGISTER_TYPE(SpeedBlur) {
  t.field("vehicle", &SpeedBlur::vehicle)
      .field("from_kmh", &SpeedBlur::from_kmh)
      .field("full_kmh", &SpeedBlur::full_kmh)
      .field("least", &SpeedBlur::least)
      .field("most", &SpeedBlur::most);
}

}  // namespace nl
