#include "level-play/nitro_input.hpp"

#include <algorithm>

#include "level-play/gameplay_script_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/vehicle/drive_controls.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace nitro {

void hand_over_inputs(const nl::DriveControls& controls, nl::Engine& engine) {
  const Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get();
  const bool nos_active = g && g->isNosActive;
  engine.for_each_object([&](nl::SceneObject& o) {
    if (!o.active_in_hierarchy()) return;
    auto* v = o.get_component<nl::VehicleController>();
    if (!v || !v->enabled() || !v->accepts_control || v->ai_controlled) return;
    v->brake_input = controls.brake;
    v->steer_input = controls.steer;
    v->handbrake_input = controls.handbrake;
    if (nos_active) {
      v->boost_input = kFullBoost;
      v->throttle_input = 1;
    } else {
      v->boost_input = std::clamp(controls.nitro * kFullBoost, 1.0f, kFullBoost);
      v->throttle_input = controls.gas;
    }
  });
}

namespace {
const bool installed = [] {
  nl::DriveControls::input_handover() = [](nl::DriveControls& c) { hand_over_inputs(c, c.engine()); };
  return true;
}();
}  // namespace

}  // namespace nitro
