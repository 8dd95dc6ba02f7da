#include "platform/vehicle/drive_controls.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/scene_data/reflect.hpp"
#include "platform/vehicle/vehicle_camera.hpp"

namespace nl {

void DriveControls::set_steering_scheme(std::int32_t index) {
  if (index < 0 || index >= kSchemes) {
    log::warnf("DriveControls: no steering scheme {}", index);
    return;
  }
  steering_scheme = index;
}

std::function<void(DriveControls&)>& DriveControls::input_handover() {
  static std::function<void(DriveControls&)> hook;
  return hook;
}

void DriveControls::on_frame() {
  if (auto& hook = input_handover()) hook(*this);
}

void DriveControls::change_camera() {
  VehicleCamera* cam = camera ? camera.get() : engine().find_first<VehicleCamera>();
  if (cam) cam->next_mode();
}

NL_REGISTER_TYPE(DriveControls) {
  t.field("steering_scheme", &DriveControls::steering_scheme)
      .field("camera", &DriveControls::camera)
      .field("gas", &DriveControls::gas)
      .field("brake", &DriveControls::brake)
      .field("steer", &DriveControls::steer)
      .field("nitro", &DriveControls::nitro)
      .field("handbrake", &DriveControls::handbrake)
      .op("set_steering_scheme", &DriveControls::set_steering_scheme)
      .op("change_camera", &DriveControls::change_camera);
}

}  // namespace nl
