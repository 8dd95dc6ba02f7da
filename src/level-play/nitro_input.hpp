#pragma once
// The hand-over of the on-screen controls' inputs to the vehicles, every
// frame, for each controllable vehicle not driven by the AI. While a boost
// runs it holds the boost and the throttle full, whatever the player does,
// which is what keeps a boost going until the reserve or the speed ends it.
namespace nl {
class DriveControls;
class Engine;
}  // namespace nl

namespace nitro {

inline constexpr float kFullBoost = 2.5f;

void hand_over_inputs(const nl::DriveControls& controls, nl::Engine& engine);

}  // namespace nitro
