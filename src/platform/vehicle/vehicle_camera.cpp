#include "platform/vehicle/vehicle_camera.hpp"

#include <algorithm>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/render/scene_settings.hpp"
#include "platform/scene_data/reflect.hpp"

namespace nl {

void VehicleCamera::next_mode() {
  ++mode_changes;
  mode = (mode >= 0 && mode < kSelectableModes) ? (mode + 1) % kSelectableModes : Chase;
}

void VehicleCamera::set_mode(std::int32_t m) {
  if (m < Chase || m > Cinematic) {
    log::warnf("VehicleCamera: no camera mode {}", m);
    return;
  }
  mode = m;
}

void VehicleCamera::on_frame() {
  Camera* lens = object().get_component_in_children<Camera>();
  if (!lens) return;
  if (rest_field_of_view <= 0) rest_field_of_view = lens->field_of_view;
  const float share = std::clamp(field_of_view_return * engine().time().unscaled_delta(), 0.0f, 1.0f);
  lens->field_of_view += (rest_field_of_view - lens->field_of_view) * share;
}

NL_REGISTER_TYPE(VehicleCamera) {
  t.field("target", &VehicleCamera::target)
      .field("mode", &VehicleCamera::mode)
      .field("follow_distance", &VehicleCamera::follow_distance)
      .field("follow_height", &VehicleCamera::follow_height)
      .field("mode_changes", &VehicleCamera::mode_changes)
      .field("rest_field_of_view", &VehicleCamera::rest_field_of_view)
      .field("field_of_view_return", &VehicleCamera::field_of_view_return)
      .op("next_mode", &VehicleCamera::next_mode)
      .op("set_mode", &VehicleCamera::set_mode)
      .op("set_cinematic", &VehicleCamera::set_cinematic);
}

}  // namespace nl
