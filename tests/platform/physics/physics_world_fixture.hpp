/*
 * Builds small physics scenes for tests: a scene owns its engine and world, and its helpers add
 * objects that the next frames simulate.
 */
#pragma once
// An engine with the Bullet world attached, stepping once per frame.
#include <memory>

#include "platform/engine/engine.hpp"
#include "platform/physics/bullet_world.hpp"
#include "platform/physics/colliders.hpp"
#include "platform/physics/rigid_body.hpp"

namespace nl::test {

inline EngineSettings one_step_per_frame() {
  EngineSettings s;
  s.frame_time = 0.02;
  return s;
}

struct PhysicsScene {
  Engine engine{one_step_per_frame()};
  // Declared after the engine it attaches to, so it is built second and destroyed first.
  std::unique_ptr<physics::BulletWorld> world = physics::attach_bullet_world(engine);

  SceneObject& ground() {
    SceneObject& g = engine.create_object("Ground");
    g.add_component<PlaneCollider>();
    return g;
  }
  // The position is the box's centre: resting on the ground it settles near y = 0.5.
  SceneObject& box_body(const char* name, glm::vec3 at, float mass = 100) {
    SceneObject& o = engine.create_object(name);
    o.transform.local_position = at;
    o.add_component<RigidBody>().mass = mass;
    o.add_component<BoxCollider>();
    return o;
  }
};

}  // namespace nl::test
