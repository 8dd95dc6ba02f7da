/*
 * Holds the parts of a vehicle that do not depend on the wheel simulation: its speed, the order of
 * its physics step and the righting of a tipped-over car. Each fixed step first drives the wheels
 * and then runs the shared nitro hook. Righting works on the scene object's transform and then
 * stills the rigid body, if there is one.
 */
#include "platform/vehicle/vehicle.hpp"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/object.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene_data/reflect.hpp"

namespace nl {

// The lookup goes through the body_ handle, which is mutable so that this const method can refresh
// it. Callers must handle a null result.
RigidBody* VehicleController::body() const { return object().get_component(body_); }

float VehicleController::speed_kmh() const {
  RigidBody* b = body();
  // Metres per second to km/h: 10 m/s reads as 36.
  return b ? b->speed() * 3.6f : 0.0f;
}

std::function<void(VehicleController&)>& VehicleController::nitro_step() {
  static std::function<void(VehicleController&)> hook;
  return hook;
}

void VehicleController::on_physics_step() {
  // The drive reads boost_input before the hook runs, so a boost the hook sets reaches the wheels
  // on the next step.
  drive_step();
  if (auto& hook = nitro_step()) hook(*this);
}

bool VehicleController::reset() {
  // Counted before the checks, so refused requests are included.
  ++reset_requests;
  if (std::abs(speed_kmh()) >= kResetMaxSpeedKmh) return false;

  SceneObject& o = object();
  const glm::vec3 world_up(0, 1, 0);
  // Both vectors have unit length, so the dot product is the cosine of the tilt: 1 upright, 0 on
  // its side, -1 on its roof.
  float cos_tilt = glm::dot(glm::normalize(o.up()), world_up);
  // The cosine falls as the tilt grows, so a larger value means less tilt. The limit of 60 degrees
  // is 0.5: a car tilted 45 degrees gives about 0.71 and is left alone.
  if (cos_tilt >= std::cos(glm::radians(kResetMinTiltDegrees))) return false;

  // Keep the heading: the forward axis flattened onto the ground. A vehicle
  // standing on its nose or tail has no flat forward, so its up axis (which
  // then lies flat, pointing the way it was going) gives the heading.
  glm::vec3 f = o.forward();
  glm::vec2 flat(f.x, f.z);
  if (glm::length(flat) < 1e-3f) {
    glm::vec3 u = o.up();
    flat = glm::vec2(u.x, u.z) * (f.y > 0 ? 1.0f : -1.0f);
  }
  // Yaw is measured from +Z towards +X, so x goes first: a flat heading of (1, 0) gives 90
  // degrees. atan2 needs no unit length, and without a usable heading the yaw is 0.
  float yaw = glm::length(flat) < 1e-3f ? 0.0f : std::atan2(flat.x, flat.y);
  o.set_world_rotation(glm::angleAxis(yaw, world_up));
  o.set_world_position(o.world_position() + world_up * kResetLift);
  if (RigidBody* b = body()) {
    // Without this the righted vehicle would carry its remaining slide and spin into the next
    // step.
    b->velocity = glm::vec3(0.0f);
    b->angular_velocity = glm::vec3(0.0f);
  }
  return true;
}

NL_REGISTER_TYPE(VehicleController) {
  t.field("top_speed", &VehicleController::top_speed)
      .field("engine_torque", &VehicleController::engine_torque)
      .field("damage", &VehicleController::damage)
      .field("accepts_control", &VehicleController::accepts_control)
      .field("ai_controlled", &VehicleController::ai_controlled)
      .field("throttle_input", &VehicleController::throttle_input)
      .field("brake_input", &VehicleController::brake_input)
      .field("steer_input", &VehicleController::steer_input)
      .field("handbrake_input", &VehicleController::handbrake_input)
      .field("boost_input", &VehicleController::boost_input)
      .field("nitro_enabled", &VehicleController::nitro_enabled)
      .field("ai_nitro", &VehicleController::ai_nitro)
      .field("nitro_reserve", &VehicleController::nitro_reserve)
      .field("nitro_consumption", &VehicleController::nitro_consumption)
      .field("time_since_boost", &VehicleController::time_since_boost)
      .field("nitro_clip", &VehicleController::nitro_clip)
      .field("blow_off_clips", &VehicleController::blow_off_clips)
      .field("reset_requests", &VehicleController::reset_requests)
      .field("wheel_radius", &VehicleController::wheel_radius)
      .field("wheel_base", &VehicleController::wheel_base)
      .field("track_width", &VehicleController::track_width)
      .field("chassis_size", &VehicleController::chassis_size)
      .field("chassis_center", &VehicleController::chassis_center)
      .field("steer_angle", &VehicleController::steer_angle)
      .op("reset", &VehicleController::reset)
      .op("speed_kmh", &VehicleController::speed_kmh);
}

}  // namespace nl
