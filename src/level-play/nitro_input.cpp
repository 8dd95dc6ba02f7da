#include "level-play/nitro_input.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "level-play/gameplay_script_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/vehicle/drive_controls.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace nitro {
namespace {

// The vehicles of the tree, found once per change of its structure: walking
// every object each frame cost more than the rest of the game's frame.
// Activation, enabling and the control flags are read every frame.
struct VehicleList {
  const nl::Engine* engine = nullptr;
  std::uint64_t stamp = 0;
  std::vector<nl::Ref<nl::VehicleController>> vehicles;
};

const std::vector<nl::Ref<nl::VehicleController>>& vehicles_of(nl::Engine& engine) {
  static VehicleList list;
  if (list.engine != &engine || list.stamp != engine.structure_stamp()) {
    list.engine = &engine;
    list.stamp = engine.structure_stamp();
    list.vehicles.clear();
    engine.for_each_object([&](nl::SceneObject& o) {
      if (auto* v = o.get_component<nl::VehicleController>()) list.vehicles.emplace_back(v);
    });
  }
  return list.vehicles;
}

}  // namespace

void hand_over_inputs(const nl::DriveControls& controls, nl::Engine& engine) {
  const Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get();
  const bool nos_active = g && g->isNosActive;
  for (const auto& ref : vehicles_of(engine)) {
    nl::VehicleController* v = ref.get();
    if (!v || !v->object().active_in_hierarchy()) continue;
    if (!v->enabled() || !v->accepts_control || v->ai_controlled) continue;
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
  }
}

namespace {
const bool installed = [] {
  nl::DriveControls::input_handover() = [](nl::DriveControls& c) { hand_over_inputs(c, c.engine()); };
  return true;
}();
}  // namespace

}  // namespace nitro
