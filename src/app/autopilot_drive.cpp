#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "app/autopilot.hpp"
#include "level-play/nitro_input.hpp"
#include "platform/engine/object.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace nl::app {
namespace {

glm::vec3 flat(glm::vec3 v) { return {v.x, 0, v.z}; }

// The steering angle (radians) that gives full lock.
constexpr float kFullLockRad = 0.5f;

}  // namespace

void PathFollower::drive(VehicleController& v) {
  SceneObject& o = v.object();
  const glm::vec3 pos = o.world_position();
  v.throttle_input = 1;
  v.brake_input = 0;
  v.handbrake_input = 0;
  // Nitro whenever there is some, as a player racing for the line would.
  v.boost_input = v.nitro_reserve > 0 ? nitro::kFullBoost : 1.0f;
  if (points.empty()) {
    v.steer_input = 0;
    return;
  }
  // Passed points: the next one is behind the car or close enough.
  const glm::vec3 fwd = flat(o.forward());
  while (next + 1 < points.size()) {
    const glm::vec3 to = flat(points[next] - pos);
    if (glm::length(to) > look_ahead && glm::dot(to, fwd) > 0) break;
    ++next;
  }
  glm::vec3 aim = points[next];
  const glm::vec3 to_aim = flat(aim - pos);
  if (next + 1 >= points.size() && (glm::length(to_aim) < look_ahead || glm::dot(to_aim, fwd) <= 0)) {
    // Past the end of the path: straight on along its last segment.
    const glm::vec3 last = points.size() > 1 ? flat(points.back() - points[points.size() - 2]) : fwd;
    aim = pos + (glm::length(last) > 1e-4f ? glm::normalize(last) : glm::vec3(0, 0, 1)) * look_ahead;
  }
  const glm::vec3 local = glm::inverse(o.world_rotation()) * (aim - pos);
  const float angle = std::atan2(local.x, local.z);  // positive: the aim is to the right
  v.steer_input = std::clamp(angle / kFullLockRad, -1.0f, 1.0f);
}

}  // namespace nl::app
