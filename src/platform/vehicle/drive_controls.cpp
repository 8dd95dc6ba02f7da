#include "platform/vehicle/drive_controls.hpp"

#include <algorithm>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/scene_data/reflect.hpp"
#include "platform/vehicle/drive_bindings.hpp"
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
  read_input();
  if (auto& hook = input_handover()) hook(*this);
}

void DriveControls::read_input() {
  const Input& in = engine().input();
  const DriveBindings& b = DriveBindings::current();
  auto v = [&](DriveAction a) { return b.value(a, in); };
  // The same in every steering scheme: the scheme is the on-screen part.
  const float next[5] = {
      v(DriveAction::Gas),
      v(DriveAction::Brake),
      v(DriveAction::SteerRight) - v(DriveAction::SteerLeft),
      v(DriveAction::Nitro),
      v(DriveAction::Handbrake),
  };
  bool engaged = false;
  for (float x : next) engaged = engaged || x != 0;
  // Untouched keys and axes leave the pedals to the on-screen buttons; letting
  // go of them releases what they held, once.
  if (!engaged && !keys_engaged_) return;
  keys_engaged_ = engaged;
  gas = next[0];
  brake = next[1];
  steer = next[2];
  nitro = next[3];
  handbrake = next[4];
}

void DriveControls::change_camera() {
  VehicleCamera* cam = camera ? camera.get() : engine().find_first<VehicleCamera>();
  if (cam) cam->next_mode();
}

bool DriveControls::pad_pressed(const SceneObject& o) const {
  if (&o == gas_pad.get()) return gas > 0;
  if (&o == brake_pad.get()) return brake > 0;
  if (&o == nitro_pad.get()) return nitro > 0;
  if (&o == steer_left_pad.get()) return steer < 0;
  if (&o == steer_right_pad.get()) return steer > 0;
  return false;
}

NL_REGISTER_TYPE(DriveControls) {
  t.field("steering_scheme", &DriveControls::steering_scheme)
      .field("camera", &DriveControls::camera)
      .field("gas", &DriveControls::gas)
      .field("brake", &DriveControls::brake)
      .field("steer", &DriveControls::steer)
      .field("nitro", &DriveControls::nitro)
      .field("handbrake", &DriveControls::handbrake)
      .field("gas_pad", &DriveControls::gas_pad)
      .field("brake_pad", &DriveControls::brake_pad)
      .field("nitro_pad", &DriveControls::nitro_pad)
      .field("steer_left_pad", &DriveControls::steer_left_pad)
      .field("steer_right_pad", &DriveControls::steer_right_pad)
      .op("set_steering_scheme", &DriveControls::set_steering_scheme)
      .op("change_camera", &DriveControls::change_camera);
}

}  // namespace nl
