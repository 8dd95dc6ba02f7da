#include "platform/vehicle/drive_controls.hpp"

#include <algorithm>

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
  read_input();
  if (auto& hook = input_handover()) hook(*this);
}

void DriveControls::read_input() {
  const Input& in = engine().input();
  auto held = [&](Key a, Key b) { return in.key_held(a) || in.key_held(b) ? 1.0f : 0.0f; };
  const float keys_steer = held(Key::Right, Key::D) - held(Key::Left, Key::A);
  const float axis_steer = steering_scheme == Arrows ? 0.0f : std::clamp(in.axis_steer(), -1.0f, 1.0f);
  const float next[5] = {
      std::max(held(Key::Up, Key::W), std::max(in.axis_throttle(), 0.0f)),
      std::max(held(Key::Down, Key::S), std::max(-in.axis_throttle(), 0.0f)),
      keys_steer != 0 ? keys_steer : axis_steer,  // keys win over the analogue axis
      held(Key::Shift, Key::N),
      in.key_held(Key::Space) ? 1.0f : 0.0f,
  };
  bool engaged = false;
  for (float v : next) engaged = engaged || v != 0;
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
