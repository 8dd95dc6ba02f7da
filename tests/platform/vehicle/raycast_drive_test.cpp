/*
 * Drives a car through the physics world by its pedal and steering inputs and checks how it
 * accelerates, brakes, turns, recovers and repeats a course. Drive builds the engine, world,
 * ground and car; a test sets inputs on the controller, advances by game time with drive() and
 * reads speed or position back. speed_after() and scripted() wrap that pattern for runs that are
 * compared with each other. Inputs stay as set until changed, so they must be set before the
 * drive() they are meant for.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "platform/physics/bullet_world.hpp"
#include "platform/physics/colliders.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace nl::test {
namespace {

struct Drive {
  Engine engine;
  std::unique_ptr<physics::BulletWorld> world;
  SceneObject* car = nullptr;
  VehicleController* v = nullptr;

  // step is the physics step and scale the rate of game time, while the frame itself stays at 0.02
  // s in settings().
  explicit Drive(float step = 0.02f, float scale = 1.0f) : engine(settings()) {
    engine.time().set_fixed_step(step);
    engine.time().set_scale(scale);
    world = physics::attach_bullet_world(engine);
    engine.create_object("Ground").add_component<PlaneCollider>();
    car = &engine.create_object("Car");
    car->transform.local_position = {0, 0.2f, 0};
    v = &car->add_component<VehicleController>();
    car->add_component<RigidBody>().mass = 1200;
    v->accepts_control = true;
  }
  static EngineSettings settings() {
    EngineSettings s;
    s.frame_time = 0.02;
    return s;
  }
  /// Runs frames until `seconds` of game time have passed.
  void drive(double seconds) {
    // The 1e-6 absorbs rounding in the summed frame times, so half a second is 25 frames at normal
    // speed and not sometimes 26.
    const double until = engine.time().game_time() + seconds - 1e-6;
    while (engine.time().game_time() < until) engine.run_frame();
  }
};

float speed_after(float torque, float top, double seconds) {
  Drive d;
  d.v->engine_torque = torque;
  d.v->top_speed = top;
  d.drive(0.5);  // settle on the wheels
  d.v->throttle_input = 1;
  d.drive(seconds);
  return d.v->speed_kmh();
}

TEST(RaycastDrive, MoreTorqueAcceleratesFasterAndTopSpeedCaps) {
  const float weak = speed_after(3200, 240, 3);
  const float strong = speed_after(4000, 240, 3);
  EXPECT_GT(weak, 40.0f);
  // The torque is 25 percent higher (4000 against 3200); asking for just 10 percent more speed
  // leaves room for losses.
  EXPECT_GT(strong, weak * 1.1f);
  // The opponent tuning's low top speed holds even with the strongest engine.
  const float capped = speed_after(4000, 80, 20);
  EXPECT_GT(capped, 70.0f);
  EXPECT_LE(capped, 81.0f);
}

TEST(RaycastDrive, StandsStillWithoutControlAndStopsWhenBraking) {
  Drive d;
  d.v->accepts_control = false;
  d.v->throttle_input = 1;
  d.drive(3);
  EXPECT_LT(d.v->speed_kmh(), 1.0f);
  EXPECT_NEAR(d.car->world_position().z, 0.0f, 0.05f);

  d.v->accepts_control = true;
  d.drive(4);
  ASSERT_GT(d.v->speed_kmh(), 50.0f);
  d.v->throttle_input = 0;
  d.v->brake_input = 1;
  // Keeps the lowest speed and not the last one: the brake pedal reverses the car once it stands,
  // so by the end of these 3 s it is moving again.
  float slowest = d.v->speed_kmh();
  for (int i = 0; i < 150; ++i) {
    d.drive(0.02);
    slowest = std::min(slowest, d.v->speed_kmh());
  }
  EXPECT_LT(slowest, 2.0f);
  // Held on at a standstill, the brake pedal reverses.
  EXPECT_LT(glm::dot(d.car->get_component<RigidBody>()->velocity, d.car->forward()), -1.0f);
}

TEST(RaycastDrive, SteeringRightTurnsTowardTheRight) {
  Drive d;
  d.v->throttle_input = 0.6f;
  d.v->steer_input = 1;
  d.drive(3);
  const glm::vec3 p = d.car->world_position();
  EXPECT_GT(p.x, 2.0f) << "right is +x for a vehicle facing +z";
  // An up axis within 0.95 of vertical allows a lean of about 18 degrees, so the turn must not tip
  // the car over.
  EXPECT_GT(glm::dot(d.car->up(), glm::vec3(0, 1, 0)), 0.95f);
}

TEST(RaycastDrive, ResetRightsATippedCarThatThenDrivesOn) {
  Drive d;
  // Raised so that the upturned car drops onto its roof instead of starting in the ground. The 2 s
  // below let it come to rest, as reset() refuses a car that is still moving fast.
  d.car->transform.local_position = {0, 1.5f, 0};
  d.car->transform.set_local_euler_degrees({0, 0, 180});  // on its roof
  d.v->accepts_control = false;
  d.drive(2);
  ASSERT_LT(glm::dot(d.car->up(), glm::vec3(0, 1, 0)), 0.0f);
  ASSERT_TRUE(d.v->reset());
  d.v->accepts_control = true;
  d.v->throttle_input = 1;
  d.drive(2);
  EXPECT_GT(glm::dot(d.car->up(), glm::vec3(0, 1, 0)), 0.95f);
  EXPECT_GT(d.v->speed_kmh(), 20.0f);
}

/// A scripted drive: full throttle with a swerve; `at` samples the car every 0.5 s of game time.
void scripted(Drive& d, const std::function<void(int)>& at) {
  // Ten legs of 0.5 s. The steering changes side every two legs: legs 0 and 1 go right, 2 and 3
  // left, 4 and 5 right again.
  d.v->throttle_input = 1;
  for (int i = 0; i < 10; ++i) {
    d.v->steer_input = (i % 4 < 2) ? 0.5f : -0.5f;
    d.drive(0.5);
    at(i);
  }
}

TEST(RaycastDrive, HalvedStepInSlowMotionDrivesTheSameCourse) {
  Drive normal;
  // At half speed a 0.02 s frame brings 0.01 s of game time, which is one 0.01 s step, just as the
  // normal run takes one 0.02 s step a frame. drive() counts game time, so this run takes twice
  // the frames but samples at the same moments.
  Drive slow(0.01f, 0.5f);
  std::vector<glm::vec3> a, b;
  scripted(normal, [&](int) { a.push_back(normal.car->world_position()); });
  scripted(slow, [&](int) { b.push_back(slow.car->world_position()); });
  ASSERT_EQ(a.size(), b.size());
  // The allowance grows with the distance from the start, as small differences add up along the
  // way: 50 m out it is 0.02 * 50 + 0.2 = 1.2 m.
  for (std::size_t i = 0; i < a.size(); ++i)
    EXPECT_LT(glm::distance(a[i], b[i]), 0.02f * glm::length(a[i]) + 0.2f) << "sample " << i;
  EXPECT_GT(a.back().z, 50.0f);
}

TEST(RaycastDrive, TheSameDriveRepeatsByteForByte) {
  auto run = [] {
    Drive d;
    std::uint64_t h = 1469598103934665603ull;
    scripted(d, [&](int) {
      const glm::vec3 p = d.car->world_position();
      const glm::quat q = d.car->world_rotation();
      // The raw bytes are compared and not the values, so there is no tolerance: even 0.0 and -0.0
      // count as different.
      unsigned char bytes[sizeof p + sizeof q];
      std::memcpy(bytes, &p, sizeof p);
      std::memcpy(bytes + sizeof p, &q, sizeof q);
      // Mixing each byte in before the multiplication makes the result depend on order as well as
      // content. Unsigned overflow wraps by definition, so it is the same in both runs.
      for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    });
    return h;
  };
  EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace nl::test
