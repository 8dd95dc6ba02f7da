/*
 * Entering or leaving the zone writes a fixed distance and height to the chase camera, which is
 * looked up afresh each time through the gameplay controller. Without a controller or camera,
 * nothing changes.
 */
#include "level-objects/turn_cameras.hpp"

#include "level-play/gameplay_script_handler.hpp"
#include "platform/scene_data/reflect.hpp"
#include "platform/vehicle/vehicle_camera.hpp"

namespace {

// The vehicle camera sits on the root of the controller's camera reference.
nl::VehicleCamera* chase_camera() {
  Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get();
  if (!g || !g->driveCamera) return nullptr;
  // The reference may point at any depth of the rig, so climb to the top; a reference without a
  // parent is itself the root.
  nl::SceneObject* root = g->driveCamera.get();
  while (root->parent()) root = root->parent();
  return root->get_component<nl::VehicleCamera>();
}

void set_chase(float distance, float height) {
  if (nl::VehicleCamera* cam = chase_camera()) {
    cam->follow_distance = distance;
    cam->follow_height = height;
  }
}

}  // namespace

void TurnCameras::on_trigger_enter(nl::SceneObject& other) {
  if (other.tag == "Player") set_chase(kInsideDistance, kInsideHeight);
}

void TurnCameras::on_trigger_exit(nl::SceneObject& other) {
  if (other.tag == "Player") set_chase(kOutsideDistance, kOutsideHeight);
}

NL_REGISTER_TYPE(TurnCameras) {}
