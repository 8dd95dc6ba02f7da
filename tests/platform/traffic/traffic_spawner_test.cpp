#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "platform/physics/bullet_world.hpp"
#include "platform/physics/colliders.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/traffic/traffic_spawner.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace nl::test {
namespace {

struct TrafficRun {
  Engine engine{settings()};
  std::unique_ptr<physics::BulletWorld> world = physics::attach_bullet_world(engine);
  SceneObject* player;
  TrafficSpawner* spawner;
  static EngineSettings settings() {
    EngineSettings s;
    s.frame_time = 0.02;
    return s;
  }
  TrafficRun() {
    engine.create_object("Ground").add_component<PlaneCollider>();
    SceneObject& road = engine.create_object("Road");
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
  t.engine.run_frames(5);
  for (auto& c : t.spawner->cars) EXPECT_GT(c->world_position().z, 600.0f);

  t.spawner->set_counts(3, 1);
  t.engine.run_frames(2);
  EXPECT_EQ(t.spawner->cars.size(), 1u);
  std::size_t on_road = 0;
  t.engine.for_each_object([&](SceneObject& o) { on_road += o.tag == "Traffic" && o.active_in_hierarchy(); });
  EXPECT_EQ(on_road, 1u);
}

}  // namespace
}  // namespace nl::test
