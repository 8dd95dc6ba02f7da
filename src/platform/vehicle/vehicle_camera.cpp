/*
 * Places a camera rig around a followed object and eases its lens back to a resting zoom.
 * after_frame turns the target's drawn pose and the current mode into a wanted spot, moves the rig
 * part of the way there and aims it just above the target. on_frame touches nothing but the lens
 * in the rig's children. A mode change only sets a number that the next after_frame reads, so the
 * rig glides to the new spot instead of jumping.
 */
#include "platform/vehicle/vehicle_camera.hpp"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/ext/quaternion_transform.hpp>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/bullet_world.hpp"
#include "platform/render/scene_settings.hpp"
#include "platform/scene_data/reflect.hpp"

namespace nl {

void VehicleCamera::next_mode() {
  ++mode_changes;
  // The range check sends Cinematic (3), or a stray value set through the registered field, to
  // Chase; Top gives (2 + 1) % 3 = 0, which is Chase too.
  mode = (mode >= 0 && mode < kSelectableModes) ? (mode + 1) % kSelectableModes : Chase;
}

void VehicleCamera::set_mode(std::int32_t m) {
  if (m < Chase || m > Cinematic) {
    log::warnf("VehicleCamera: no camera mode {}", m);
    return;
  }
  mode = m;
}

void VehicleCamera::on_frame() {
  Camera* lens = object().get_component_in_children<Camera>();
  if (!lens) return;
  // Taken once, while the rest value is still 0, so a nudge made before this frame would become
  // the resting zoom.
  if (rest_field_of_view <= 0) rest_field_of_view = lens->field_of_view;
  // At 4 per second a 0.02 s frame covers 8 % of the way; the clamp keeps frames longer than 0.25
  // s from overshooting.
  const float share = std::clamp(field_of_view_return * engine().time().unscaled_delta(), 0.0f, 1.0f);
  lens->field_of_view += (rest_field_of_view - lens->field_of_view) * share;
}

void VehicleCamera::after_frame() {
  SceneObject* t = target.get();
  if (!t) return;
  SceneObject& rig = object();
  // Where the target is drawn, not where it was stepped: a camera that
  // followed the stepped pose would stand still on frames that run no step.
  glm::vec3 at = t->world_position();
  glm::quat heading = t->world_rotation();
  if (const auto* world = physics::BulletWorld::of(engine()))
    world->drawn_pose(*t, engine().time().step_remainder(), at, heading);
  glm::vec3 fwd = heading * glm::vec3(0, 0, 1);
  fwd.y = 0;
  // A target pointing straight up or down has no level heading, and normalizing a zero vector
  // would put NaN into the rig's position.
  fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : glm::vec3(0, 0, 1);
  const float dt = engine().time().unscaled_delta();
  glm::vec3 want;
  glm::vec3 look = at + glm::vec3(0, 1, 0);
  switch (mode) {
    case Near: want = at - fwd * (follow_distance * 0.6f) + glm::vec3(0, follow_height * 0.8f, 0); break;
    case Top: want = at - fwd * 2.0f + glm::vec3(0, 12, 0); break;
    case Cinematic: {
      // The angle advances only in this mode, so the orbit resumes where it was left.
      orbit_angle_ += cinematic_turn_rate * dt;
      const glm::vec3 side(std::sin(orbit_angle_), 0, std::cos(orbit_angle_));
      want = at + side * cinematic_distance + glm::vec3(0, 2, 0);
      break;
    }
    default: want = at - fwd * follow_distance + glm::vec3(0, follow_height, 0); break;
  }
  const float share = std::clamp(follow_stiffness * dt, 0.0f, 1.0f);
  const glm::vec3 pos = rig.world_position() + (want - rig.world_position()) * (placed_ ? share : 1.0f);
  placed_ = true;
  rig.set_world_position(pos);
  const glm::vec3 dir = look - pos;
  // With the rig on the look point there is no direction to face, so the old rotation stays.
  if (glm::length(dir) > 1e-4f) rig.set_world_rotation(glm::quatLookAtLH(glm::normalize(dir), glm::vec3(0, 1, 0)));
}

NL_REGISTER_TYPE(VehicleCamera) {
  t.field("target", &VehicleCamera::target)
      .field("mode", &VehicleCamera::mode)
      .field("follow_distance", &VehicleCamera::follow_distance)
      .field("follow_height", &VehicleCamera::follow_height)
      .field("mode_changes", &VehicleCamera::mode_changes)
      .field("rest_field_of_view", &VehicleCamera::rest_field_of_view)
      .field("field_of_view_return", &VehicleCamera::field_of_view_return)
      .field("cinematic_distance", &VehicleCamera::cinematic_distance)
      .field("cinematic_turn_rate", &VehicleCamera::cinematic_turn_rate)
      .field("follow_stiffness", &VehicleCamera::follow_stiffness)
      .op("next_mode", &VehicleCamera::next_mode)
      .op("set_mode", &VehicleCamera::set_mode)
      .op("set_cinematic", &VehicleCamera::set_cinematic);
}

}  // namespace nl
