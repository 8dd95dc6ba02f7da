/*
 * Registers a rigid body with the engine's Bullet world while it is enabled, if there is one, and
 * exposes its state by name.
 */
#include "platform/physics/rigid_body.hpp"

#include <glm/geometric.hpp>

#include "platform/engine/engine.hpp"
#include "platform/physics/bullet_world.hpp"
#include "platform/scene_data/reflect.hpp"

namespace nl {

void RigidBody::set_kinematic(bool kinematic) {
  is_kinematic = kinematic;
  // Switching back leaves both velocities as they are, so a body released again starts at rest
  // unless given a velocity meanwhile. Writing is_kinematic directly skips this clearing.
  if (kinematic) {
    velocity = glm::vec3(0.0f);
    angular_velocity = glm::vec3(0.0f);
  }
}

float RigidBody::speed() const { return glm::length(velocity); }

void RigidBody::on_enable() {
  if (auto* w = physics::BulletWorld::of(engine())) w->add_body(*this);
}

void RigidBody::on_disable() {
  if (auto* w = physics::BulletWorld::of(engine())) w->remove_body(*this);
}

NL_REGISTER_TYPE(RigidBody) {
  t.field("mass", &RigidBody::mass)
      .field("is_kinematic", &RigidBody::is_kinematic)
      .field("velocity", &RigidBody::velocity)
      .field("angular_velocity", &RigidBody::angular_velocity)
      .op("set_kinematic", &RigidBody::set_kinematic);
}

}  // namespace nl
