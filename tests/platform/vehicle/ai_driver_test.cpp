/*
 * Puts a computer-driven car on a path in a physics world and checks both its speed and the line
 * it takes. AIRun builds the ground, the path and the car. A test then tunes the controller, sets
 * accepts_control and steps frames, reading the car's position after each step. Until
 * accepts_control is set the car has to stand, so a test that forgets it measures nothing.
 */
#include <cmath>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "platform/physics/bullet_world.hpp"
#include "platform/physics/colliders.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace nl::test {
namespace {

struct AIRun {
  Engine engine{settings()};
  std::unique_ptr<physics::BulletWorld> world = physics::attach_bullet_world(engine);
  SceneObject* car;
  VehicleController* v;
  AIDriver* ai;
  // Static because it feeds the engine member's initializer. At 0.02 s a frame, the 600 frames
  // driven below are 12 s.
  static EngineSettings settings() {
    EngineSettings s;
    s.frame_time = 0.02;
    return s;
  }
  AIRun() {
    engine.create_object("Ground").add_component<PlaneCollider>();
    SceneObject& path = engine.create_object("Path");
    path.set_active(false);  // a level's path object starts inactive
    const glm::vec3 pts[] = {{0, 0, 0}, {0, 0, 60}, {20, 0, 90}, {60, 0, 100}};
    for (glm::vec3 p : pts) engine.create_object("Point", &path).transform.local_position = p;
    car = &engine.create_object("Opponent");
    car->tag = "Enemy";
    car->transform.local_position = {0, 0.2f, 0};
    v = &car->add_component<VehicleController>();
    car->add_component<RigidBody>().mass = 1200;
    ai = &car->add_component<AIDriver>();
    ai->path = Ref<SceneObject>(path);
  }
};

TEST(AIDriver, FollowsThePathAtTheTunedSpeedOnceItMayDrive) {
  AIRun r;
  r.v->top_speed = 70;
  r.v->engine_torque = 3500;
  EXPECT_TRUE(r.v->ai_controlled);
  r.engine.run_frames(100);
  EXPECT_LT(r.v->speed_kmh(), 1.0f) << "stands until it accepts control";

  r.v->accepts_control = true;
  float fastest = 0;
  float worst_off = 0;
  for (int i = 0; i < 600; ++i) {
    r.engine.run_frame();
    fastest = std::max(fastest, r.v->speed_kmh());
    const glm::vec3 p = r.car->world_position();
    // The first leg runs along x = 0, so |x| is the sideways error there. Counting ends at z = 55,
    // 5 m before the corner at z = 60, where turning early is no error.
    if (p.z < 55) worst_off = std::max(worst_off, std::abs(p.x));
  }
  EXPECT_GT(fastest, 60.0f);
  EXPECT_LT(fastest, 72.0f);
  EXPECT_LT(worst_off, 1.0f);
  // Past the bend and the last point it drives straight on along the last segment.
  const glm::vec3 p = r.car->world_position();
  EXPECT_GT(p.x, 60.0f);
  EXPECT_NEAR(p.z, 100.0f, 4.0f);
}

// The driver keeps what it drives along between steps; a path moved in play
// must still be followed where it is now.
TEST(AIDriver, FollowsThePathWhereItIsMovedTo) {
  const struct {
    const char* what;
    bool move_points;  // each point's own position, or the path object
  } cases[] = {{"its points", true}, {"the path object", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AIRun r;
    r.v->top_speed = 50;
    r.v->engine_torque = 3500;
    r.v->accepts_control = true;
    // These 0.4 s let the driver start on the path at its old place, so the move happens in
    // mid-drive and not before the first step.
    r.engine.run_frames(20);
    SceneObject& path = *r.ai->path;
    // With 1 m of tolerance below, 8 m keeps the two outcomes apart: a driver still on the old
    // line would pass at x near 0.
    const glm::vec3 shift{8, 0, 0};
    if (c.move_points) {
      for (auto& ch : path.children()) ch->transform.local_position += shift;
    } else {
      path.transform.local_position += shift;
    }
    // NaN means z = 45 is not reached yet. If the car never gets there it stays NaN, which fails
    // EXPECT_NEAR too, since no comparison with NaN holds.
    float x_at_45 = NAN;
    for (int i = 0; i < 800 && std::isnan(x_at_45); ++i) {
      r.engine.run_frame();
      const glm::vec3 p = r.car->world_position();
      if (p.z > 45) x_at_45 = p.x;
    }
    EXPECT_NEAR(x_at_45, 8.0f, 1.0f);
  }
}

}  // namespace
}  // namespace nl::test
