/*
 * Changes the drive camera's field of view in small steps scaled by frame time, from a routine
 * that yields between frames. Widening and narrowing share zoom and differ in sign and in the
 * boost condition. At 60 frames a second, eight steps add up to about 0.67 degrees.
 */
#include "level-play/nitro_camera.hpp"

#include "level-play/gameplay_script_handler.hpp"
#include "level-play/nitro_step.hpp"
#include "platform/engine/engine.hpp"
#include "platform/render/scene_settings.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace nitro {
namespace {

nl::Camera* drive_camera() {
  Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get();
  if (!g || !g->driveCamera) return nullptr;
  auto* cam = g->driveCamera->get_component<nl::Camera>();
  return cam ? cam : g->driveCamera->get_component_in_children<nl::Camera>();
}

// A wait of one frame, then one nudge on each of the next kZoomFrames frames.
nl::Routine zoom(float sign, nl::Ref<nl::VehicleController> only_while_boosting) {
  // Tested once, before the first wait: a boost that ends later doesn't cut the steps short.
  if (only_while_boosting && !boosting(*only_while_boosting)) co_return;
  co_await nl::next_frame();
  for (int i = 0; i < kZoomFrames; ++i) {
    // Looked up again each frame, as the camera may change between waits; a frame without one
    // still counts.
    if (nl::Camera* cam = drive_camera())
      cam->field_of_view += sign * kZoomRate * nl::Engine::current().time().delta();
    if (i + 1 < kZoomFrames) co_await nl::next_frame();
  }
}

}  // namespace

nl::Routine widen_camera(nl::Ref<nl::VehicleController> v) {
  // An empty reference must stop here, because zoom takes it as "no condition" and would widen
  // regardless.
  if (!v) return nl::Routine{};
  return zoom(1, std::move(v));
}

nl::Routine narrow_camera() { return zoom(-1, {}); }

}  // namespace nitro
