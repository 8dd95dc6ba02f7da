/*
 * Turns what the player presses into pedal and steering values once per frame, then lets the
 * installed hook pass them on. The strongest source wins for gas, brake and nitro, while the
 * steering sources are summed. The object under the pointer and the hook are statics shared by
 * every instance, so both must be set before on_frame to count in that frame. pad_pressed reads
 * the resulting values back, so a pad also counts as pressed when a key or gamepad drives its
 * pedal.
 */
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
  // A function-local static is built on first use, so the hook can be installed even while other
  // statics are still being initialised.
  static std::function<void(DriveControls&)> hook;
  return hook;
}

void DriveControls::on_frame() {
  // Must come first: the hook is given this object and would otherwise see the previous frame's
  // values.
  read_input();
  if (auto& hook = input_handover()) hook(*this);
}

Ref<SceneObject>& DriveControls::pointer_held_on() {
  static Ref<SceneObject> on;
  return on;
}

void DriveControls::read_input() {
  const Input& in = engine().input();
  const DriveBindings& b = DriveBindings::current();
  auto v = [&](DriveAction a) { return b.value(a, in); };
  // Held on the pad itself or on something drawn inside it.
  const SceneObject* held = pointer_held_on().get();
  auto pad = [&](const Ref<SceneObject>& p) {
    const SceneObject* target = p.get();
    // Climbs from the held object to its ancestors, so a label inside gas_pad still gives 1. An
    // unset pad or an idle pointer gives 0.
    for (const SceneObject* o = held; o && target; o = o->parent())
      if (o == target) return 1.0f;
    return 0.0f;
  };
  // The same in every steering scheme: the scheme is the on-screen part.
  const float next[5] = {
      std::max(v(DriveAction::Gas), pad(gas_pad)),
      std::max(v(DriveAction::Brake), pad(brake_pad)),
      std::clamp(v(DriveAction::SteerRight) - v(DriveAction::SteerLeft) + pad(steer_right_pad) - pad(steer_left_pad),
                 -1.0f, 1.0f),
      std::max(v(DriveAction::Nitro), pad(nitro_pad)),
      v(DriveAction::Handbrake),
  };
  bool engaged = false;
  for (float x : next) engaged = engaged || x != 0;
  // Untouched keys, axes and pads leave the pedals as they were set (the
  // console sets them); letting go of them releases what they held, once.
  if (!engaged && !keys_engaged_) return;
  // On the frame of release engaged is false but the stored flag is still true, so zeros are
  // written below; the next idle frame then returns early. While anything is pressed, all five
  // values are overwritten, not just the one in use.
  keys_engaged_ = engaged;
  gas = next[0];
  brake = next[1];
  // Opposite directions cancel: right at 1 with left at 0.4 steers 0.6, and a right key plus the
  // right pad sum to 2, clamped to 1.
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
  // Steering pads follow the sign of the net value, so with both sides held equally neither is
  // pressed.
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
