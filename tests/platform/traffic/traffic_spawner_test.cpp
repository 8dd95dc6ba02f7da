/*
 * Runs a traffic spawner inside a real physics world and checks where its cars are, how fast they
 * go and which of two ways they move. A car either cruises along its lane with a kinematic body or
 * drives on its wheels as a vehicle, and the tests provoke the switch in both directions. Each
 * test builds its own TrafficRun, steps the engine by whole frames and then reads the spawner's
 * car list. Changes to the player or to the counts are followed by at least one frame before
 * anything is checked.
 */
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "platform/physics/bullet_world.hpp"
#include "platform/physics/colliders.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/traffic/traffic_spawner.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace nl::test {
namespace {

// The engine is declared before the world because the world attaches to it; destruction runs in
// reverse, so the world goes first.
struct TrafficRun {
  Engine engine{settings()};
  std::unique_ptr<physics::BulletWorld> world = physics::attach_bullet_world(engine);
  SceneObject* player;
  TrafficSpawner* spawner;
  static EngineSettings settings() {
    EngineSettings s;
    // At 0.02 s a frame, 50 frames are one simulated second, so run_frames(150) covers three.
    s.frame_time = 0.02;
    return s;
  }
  TrafficRun() {
    engine.create_object("Ground").add_component<PlaneCollider>();
    SceneObject& road = engine.create_object("Road");
    // Eleven points 100 apart reach z = 1000, which leaves road ahead even after the player jumps
    // to 600.
    for (int i = 0; i <= 10; ++i) engine.create_object("Point", &road).transform.local_position = {0, 0, 100.0f * i};
    player = &engine.create_object("Player");
    player->tag = "Player";
    player->add_component<VehicleController>();
    player->get_component<VehicleController>()->accepts_control = false;
    player->add_component<RigidBody>();
    spawner = &engine.create_object("Traffic").add_component<TrafficSpawner>();
    spawner->road = Ref<SceneObject>(road);
    spawner->set_counts(3, 3);
  }
};

TEST(TrafficSpawner, KeepsItsCarsDrivingTheLanesAheadOfThePlayer) {
  TrafficRun t;
  t.engine.run_frames(150);
  ASSERT_EQ(t.spawner->cars.size(), 3u);
  for (auto& c : t.spawner->cars) {
    EXPECT_EQ(c->tag, "Traffic");
    const glm::vec3 p = c->world_position();
    EXPECT_GT(p.z, 30.0f);
    EXPECT_NEAR(std::abs(p.x), 1.8f, 0.5f) << "in a lane";
    EXPECT_GT(c->get_component<VehicleController>()->speed_kmh(), 35.0f);
  }

  // The player jumps far down the road: cars left behind come round ahead of it.
  t.player->transform.local_position = {0, 0.2f, 600};
  // Five frames are 0.1 s, in which a car at 50 km/h drives only about 1.4 m.
  t.engine.run_frames(5);
  for (auto& c : t.spawner->cars) EXPECT_GT(c->world_position().z, 600.0f);

  t.spawner->set_counts(3, 1);
  t.engine.run_frames(2);
  EXPECT_EQ(t.spawner->cars.size(), 1u);
  std::size_t on_road = 0;
  // Counts over the whole scene as well as the spawner's list, so a car dropped from the list but
  // left active on the road would fail the test.
  t.engine.for_each_object([&](SceneObject& o) { on_road += o.tag == "Traffic" && o.active_in_hierarchy(); });
  EXPECT_EQ(on_road, 1u);
}

// Both signs must agree: the car's own flag and a kinematic body. An object without a TrafficCar
// gives false, but one with a cruising TrafficCar must also have a RigidBody.
bool cruising(const SceneObject& car) {
  const auto* tc = car.get_component<TrafficCar>();
  return tc && tc->cruising && car.get_component<RigidBody>()->is_kinematic;
}

TEST(TrafficSpawner, FarCarsCruiseTheirLanesAndACarNearThePlayerDrivesOnAsAVehicle) {
  TrafficRun t;
  t.engine.run_frames(100);
  for (auto& c : t.spawner->cars) {
    ASSERT_TRUE(cruising(*c)) << c->name;
    // The tolerance is far tighter than the 0.5 used for lanes above, leaving no room for steering
    // drift.
    EXPECT_NEAR(std::abs(c->world_position().x), 1.8f, 1e-4f) << "on its lane's line";
    EXPECT_NEAR(c->get_component<VehicleController>()->speed_kmh(), t.spawner->car_speed, 0.1f);
  }

  // The player pulls up behind the first car in the next lane: that car
  // becomes a vehicle on its wheels, carrying on from where and how fast it cruised.
  SceneObject& car = *t.spawner->cars[0];
  const glm::vec3 was = car.world_position();
  // Mirroring x puts the player in the opposite lane: with the car at 1.8 it stands at -1.8, 3.6
  // to the side and 12 behind, about 12.5 away.
  t.player->set_world_position({-was.x, 0.2f, was.z - 12});
  t.engine.run_frame();
  ASSERT_FALSE(cruising(car));
  EXPECT_GT(car.get_component<VehicleController>()->speed_kmh(), 45.0f);
  // Checking each of the 100 frames catches a brief hop or a dip in speed that a single look at
  // the end would miss.
  for (int i = 0; i < 100; ++i) {
    t.engine.run_frame();
    EXPECT_NEAR(car.world_position().y, was.y, 0.03f) << "frame " << i << ": neither drops nor jumps";
    EXPECT_NEAR(car.get_component<VehicleController>()->speed_kmh(), t.spawner->car_speed, 3.0f) << "frame " << i;
  }
  EXPECT_NEAR(car.world_position().x, was.x, 0.3f) << "still in its lane";
  for (std::size_t i = 1; i < t.spawner->cars.size(); ++i) EXPECT_TRUE(cruising(*t.spawner->cars[i])) << "far ones cruise on";

  // Moved on ahead once left behind, it cruises again.
  t.player->set_world_position({0, 0.2f, car.world_position().z + 100});
  t.engine.run_frames(3);
  // The player was put 100 ahead of the car, so being 30 ahead of it after 0.06 s takes a
  // relocation, not driving.
  EXPECT_GT(car.world_position().z, t.player->world_position().z + 30);
  EXPECT_TRUE(cruising(car));
}

TEST(TrafficSpawner, ACruisingCarThatIsHitDrivesOnAsAVehicle) {
  TrafficRun t;
  t.spawner->full_radius = 0;  // none turns into a vehicle by coming near
  t.engine.run_frames(50);
  SceneObject& car = *t.spawner->cars[0];
  ASSERT_TRUE(cruising(car));
  // A crate dropped on its roof, moving along with it.
  SceneObject& crate = t.engine.create_object("Crate");
  crate.transform.local_position = car.world_position() + glm::vec3(0, 2.5f, 0);
  crate.add_component<BoxCollider>();
  auto& body = crate.add_component<RigidBody>();
  body.mass = 50;
  // Sharing the car's velocity keeps the crate above the roof while it falls; from rest, the car
  // would drive out from under it.
  body.velocity = car.get_component<RigidBody>()->velocity;
  // Stops at the first frame in which the car no longer cruises, and gives up after 60 frames, or
  // 1.2 s.
  for (int i = 0; i < 60 && cruising(car); ++i) t.engine.run_frame();
  EXPECT_FALSE(cruising(car));
  // Ties the switch to the collision rather than to some other cause.
  EXPECT_TRUE(car.get_component<TrafficCar>()->hit);
  for (std::size_t i = 1; i < t.spawner->cars.size(); ++i) EXPECT_TRUE(cruising(*t.spawner->cars[i]));
}

}  // namespace
}  // namespace nl::test
