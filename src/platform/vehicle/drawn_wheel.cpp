/*
 * Turns a wheel's object to match its vehicle. on_start() keeps the authored rotation and finds
 * the nearest vehicle above; on_frame() adds the roll to spin, copies the steering angle and
 * rebuilds the rotation from the authored one, so no error builds up in it.
 */
#include "platform/vehicle/drawn_wheel.hpp"

#include <cmath>

#include <glm/geometric.hpp>

#include "platform/engine/engine.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene_data/reflect.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace nl {

void DrawnWheel::on_start() {
  authored_ = object().transform.local_rotation;
  for (SceneObject* o = object().parent(); o && !vehicle_; o = o->parent())
    if (auto* v = o->get_component<VehicleController>()) vehicle_ = Ref<VehicleController>(v);
}

void DrawnWheel::on_frame() {
  const VehicleController* v = vehicle_.get();
  // Nothing shows the roll headless, and a wheel's turn moves nothing else.
  if (!v || !engine().draws_world()) return;
  const RigidBody* rb = v->body();
  // The wheel mesh is 1 m across: its object's height is the diameter.
  const float radius = std::max(object().transform.local_scale.y * 0.5f, 0.05f);
  // A vehicle that does not accept control keeps its wheels rolling even with handbrake input.
  const bool locked = handbrake_locks && v->accepts_control && v->handbrake_input > 0;
  if (rb && !locked) {
    const float rolling = glm::dot(rb->velocity, v->object().forward());
    // At 10 m/s, a 0.02 s frame and a 0.35 m radius, this is 0.2 / 0.35 rad, about 33 degrees.
    const float turned = glm::degrees(rolling * engine().time().delta() / radius);
    // fmod keeps the sign, so reversing from 0 by 30 gives -30, then 330. A NaN let in here would
    // stay in spin.
    if (std::isfinite(turned)) spin = std::fmod(std::fmod(spin + turned, 360.0f) + 360.0f, 360.0f);
  }
  steer = steers && std::isfinite(v->steer_angle) ? glm::degrees(v->steer_angle) : 0.0f;
  // Steering stands left of the roll, so the axle swings with it; swapped, the steering axis would
  // tumble with the wheel.
  object().transform.local_rotation = authored_ * glm::angleAxis(glm::radians(steer), glm::vec3(0, 1, 0)) *
                                      glm::angleAxis(glm::radians(spin), glm::vec3(1, 0, 0));
}

NL_REGISTER_TYPE(DrawnWheel) {
  t.field("steers", &DrawnWheel::steers)
      .field("handbrake_locks", &DrawnWheel::handbrake_locks)
      .field("spin", &DrawnWheel::spin)
      .field("steer", &DrawnWheel::steer);
}

}  // namespace nl
