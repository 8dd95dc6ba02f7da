// A computer driver that meets a slow car in its lane: it moves over to a
// lane it may use and back again, or, with nowhere to go, stays behind it.
#include <algorithm>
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

// A straight road 600 long with no cars on it; each test adds its own. The engine comes before the
// world and the path, which are both made from it.
struct Overtake {
  Engine engine{settings()};
  std::unique_ptr<physics::BulletWorld> world = physics::attach_bullet_world(engine);
  SceneObject& path = engine.create_object("Path");
  static EngineSettings settings() {
    EngineSettings s;
    s.frame_time = 0.02;
    return s;
  }
  Overtake() {
    engine.create_object("Ground").add_component<PlaneCollider>();
    // The path is only a line of points to follow, and drivers can use it while it is inactive.
    path.set_active(false);
    for (float z : {0.0f, 200.0f, 400.0f, 600.0f}) engine.create_object("Point", &path).transform.local_position = {0, 0, z};
  }
  // The lane sets both the starting x and the driver's offset from the path, so a car begins on
  // its own line with nothing to correct. Avoidance is left for the caller to set on the returned
  // driver.
  AIDriver& car(const char* name, float z, float lane, float kmh, float torque) {
    SceneObject& o = engine.create_object(name);
    o.transform.local_position = {lane, 0.2f, z};
    auto& v = o.add_component<VehicleController>();
    v.top_speed = kmh;
    v.engine_torque = torque;
    v.accepts_control = true;
    o.add_component<RigidBody>().mass = 1200;
    auto& ai = o.add_component<AIDriver>();
    ai.path = Ref<SceneObject>(path);
    ai.lane_offset = lane;
    return ai;
  }
};

TEST(AIAvoidance, PassesASlowCarInAFreeLaneAndComesBack) {
  Overtake t;
  // At top speed the fast car gains 100 km/h, or about 27.8 m/s, so a lead of 60 lasts little more
  // than two seconds.
  AIDriver& slow = t.car("Traffic", 60, 1.8f, 40, 1500);
  AIDriver& fast = t.car("Opponent", 0, 1.8f, 140, 3500);
  fast.avoid_traffic = true;
  // Dodge lanes are shifts from the driver's own lane: 1.8 - 3.6 puts it at x = -1.8.
  fast.dodge_lanes = {-3.6f};
  SceneObject& me = fast.object();
  SceneObject& other = slow.object();

  float closest = INFINITY, widest = 0;
  bool passed = false;
  // Allows up to 30 simulated seconds, but ends once the fast car is 40 ahead.
  for (int i = 0; i < 1500 && !passed; ++i) {
    t.engine.run_frame();
    const glm::vec3 a = me.world_position(), b = other.world_position();
    closest = std::min(closest, glm::distance(a, b));
    // Measures the sideways shift towards the dodge lane; the full move is 3.6, so the 3.0
    // required below is most of it.
    widest = std::max(widest, 1.8f - a.x);
    passed = a.z > b.z + 40;
  }
  ASSERT_TRUE(passed) << "never got past";
  EXPECT_GT(closest, 2.5f) << "came close enough to touch";
  EXPECT_GT(widest, 3.0f) << "did not move over";
  // Five more seconds to return to the lane; a dodge_line of exactly 0 then means no shift is
  // still in force.
  t.engine.run_frames(250);
  EXPECT_NEAR(me.world_position().x, 1.8f, 0.5f) << "back in its own lane";
  EXPECT_FLOAT_EQ(fast.dodge_line, 0);
}

// The second pass is a control run: with avoidance off, the same set-up must bring the cars closer
// than 4.5, which shows that the first pass kept its distance through avoidance.
TEST(AIAvoidance, BoxedInItFollowsAndAnOffDriverDrivesIntoIt) {
  for (bool avoid : {true, false}) {
    SCOPED_TRACE(avoid ? "avoiding" : "not avoiding");
    Overtake t;
    AIDriver& slow = t.car("Traffic", 60, 1.8f, 40, 1500);
    // Level with the slow car and equally fast, this one occupies x = -1.8, the only lane the fast
    // car may move to.
    t.car("Beside", 60, -1.8f, 40, 1500);
    AIDriver& fast = t.car("Opponent", 0, 1.8f, 140, 3500);
    fast.avoid_traffic = avoid;
    fast.dodge_lanes = {-3.6f};
    float closest = INFINITY;
    for (int i = 0; i < 900; ++i) {
      t.engine.run_frame();
      closest = std::min(closest, glm::distance(fast.object().world_position(), slow.object().world_position()));
    }
    // The signed gap along the road tells behind from in front, which the plain distance in
    // closest cannot.
    const float gap = slow.object().world_position().z - fast.object().world_position().z;
    if (avoid) {
      EXPECT_GT(closest, 4.5f);
      EXPECT_GT(gap, 4.5f) << "stays behind";
      EXPECT_NEAR(fast.get_component<VehicleController>()->speed_kmh(), 40, 6) << "at the speed of the car in front";
    } else {
      EXPECT_LT(closest, 4.5f) << "the fixture must show the fault";
    }
  }
}

}  // namespace
}  // namespace nl::test
