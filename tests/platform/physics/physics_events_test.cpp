#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "physics_world_fixture.hpp"

namespace nl::test {
namespace {

/// Writes down every physics event its object receives, with the world step it came on.
struct EventLog : Component {
  physics::BulletWorld* world = nullptr;
  std::vector<std::string> seen;
  void note(const char* what, SceneObject& other) {
    seen.push_back(std::string(what) + " " + other.name + "/" + other.tag + " @" + std::to_string(world->steps()));
  }
  void on_trigger_enter(SceneObject& other) override { note("enter", other); }
  void on_trigger_exit(SceneObject& other) override { note("exit", other); }
  void on_contact(SceneObject& other) override { note("contact", other); }
};

/// Moves its kinematic body one metre along x on every physics step.
struct Slide : Component {
  void on_physics_step() override { object().transform.local_position.x += 1; }
};

TEST(PhysicsEvents, TriggerReportsEnterAndExitOnTheStepTheyHappen) {
  PhysicsScene s;
  SceneObject& zone = s.engine.create_object("FinishLine");
  zone.transform.local_position = {5, 0, 0};
  zone.transform.local_scale = {2, 2, 2};  // the box is its size times the object's scale
  zone.add_component<BoxCollider>().is_trigger = true;
  auto& zone_log = zone.add_component<EventLog>();
  zone_log.world = s.world.get();

  SceneObject& car = s.box_body("Car", {0, 0, 0});
  car.tag = "Player";
  car.get_component<RigidBody>()->set_kinematic(true);
  car.add_component<Slide>();

  s.engine.run_frames(10);
  // Overlap starts at x = 4 (edges 3.5..4.5 against 4..6) and ends at x = 7.
  EXPECT_EQ(zone_log.seen, (std::vector<std::string>{"enter Car/Player @4", "exit Car/Player @7"}));
}

TEST(PhysicsEvents, TriggerCountsOnlyABodyReallyInsideItsBox) {
  // A zone turned 45 degrees: its corners' bounds reach much farther than the box itself.
  struct Case {
    const char* name;
    bool box_collider;  // a body without a collider is a ball
    float x;            // the body's centre, along the zone's bounds' diagonal
    bool inside;
  };
  const Case cases[] = {
      {"box in the bounds' corner only", true, 1.3f, false},
      {"box over the zone's edge", true, 0.8f, true},
      {"ball in the bounds' corner only", false, 1.5f, false},
      {"ball over the zone's edge", false, 0.9f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsScene s;
    SceneObject& zone = s.engine.create_object("FailZone");
    zone.transform.local_scale = {2, 2, 2};
    zone.transform.local_rotation = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
    zone.add_component<BoxCollider>().is_trigger = true;
    auto& log = zone.add_component<EventLog>();
    log.world = s.world.get();
    SceneObject& car = s.engine.create_object("Car");
    car.tag = "Player";
    car.transform.local_position = {c.x, 0, c.x};
    car.add_component<RigidBody>().set_kinematic(true);
    if (c.box_collider) car.add_component<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    s.engine.run_frames(3);
    EXPECT_EQ(log.seen.size(), c.inside ? 1u : 0u);
  }
}

TEST(PhysicsEvents, AZoneTheGameMovesCatchesBodiesWhereItIsNow) {
  PhysicsScene s;
  SceneObject& zone = s.engine.create_object("CameraZone");
  zone.add_component<BoxCollider>().is_trigger = true;
  auto& log = zone.add_component<EventLog>();
  log.world = s.world.get();
  SceneObject& car = s.box_body("Car", {10, 0, 0});
  car.get_component<RigidBody>()->set_kinematic(true);
  s.engine.run_frames(3);
  EXPECT_TRUE(log.seen.empty());
  zone.transform.local_position = {10, 0, 0};  // onto the car
  s.engine.run_frames(2);
  zone.transform.local_scale = {0.2f, 0.2f, 0.2f};  // shrunk off it: the car's box is 9.5..10.5
  zone.transform.local_position = {11, 0, 0};
  s.engine.run_frames(2);
  EXPECT_EQ(log.seen, (std::vector<std::string>{"enter Car/Untagged @4", "exit Car/Untagged @6"}));
}

TEST(PhysicsEvents, LevelGeometryAndOtherTriggersDoNotFireATrigger) {
  PhysicsScene s;
  SceneObject& zone = s.engine.create_object("FailZone");
  zone.add_component<BoxCollider>().is_trigger = true;
  zone.transform.local_scale = {10, 10, 10};
  auto& log = zone.add_component<EventLog>();
  log.world = s.world.get();
  s.engine.create_object("Rock").add_component<BoxCollider>();
  s.engine.create_object("CameraZone").add_component<BoxCollider>().is_trigger = true;
  s.engine.run_frames(5);
  EXPECT_TRUE(log.seen.empty());
}

TEST(PhysicsEvents, ContactIsReportedOncePerPairWhenTouchingStarts) {
  PhysicsScene s;
  s.ground();
  SceneObject& crate = s.box_body("Crate", {0, 1.0f, 0});
  auto& log = crate.add_component<EventLog>();
  log.world = s.world.get();

  // A box resting flat holds four contact points with the ground, step after step.
  s.engine.run_frames(100);
  ASSERT_EQ(log.seen.size(), 1u);
  EXPECT_EQ(log.seen[0].rfind("contact Ground/Untagged", 0), 0u) << log.seen[0];
  EXPECT_NEAR(crate.world_position().y, 0.5f, 0.05f);

  // Lifted off and dropped again: touching starts again, so one more.
  crate.transform.local_position.y = 2;
  s.engine.run_frames(100);
  EXPECT_EQ(log.seen.size(), 2u);
}

TEST(PhysicsEvents, TheOtherBodyHearsOfTheContactToo) {
  PhysicsScene s;
  SceneObject& a = s.box_body("A", {0, 0, 0});
  SceneObject& b = s.box_body("B", {3, 0, 0});
  a.get_component<RigidBody>()->velocity = {5, 0, 0};
  s.world->dynamics().setGravity(btVector3(0, 0, 0));
  auto& la = a.add_component<EventLog>();
  auto& lb = b.add_component<EventLog>();
  la.world = lb.world = s.world.get();
  s.engine.run_frames(30);
  ASSERT_EQ(la.seen.size(), 1u);
  ASSERT_EQ(lb.seen.size(), 1u);
  EXPECT_EQ(la.seen[0].substr(0, 9), "contact B");
  EXPECT_EQ(lb.seen[0].substr(0, 9), "contact A");
}

TEST(PhysicsBodies, KinematicBodyStaysWhereTheGamePutsIt) {
  PhysicsScene s;
  SceneObject& o = s.box_body("Car", {0, 5, 0});
  s.engine.run_frames(10);
  EXPECT_LT(o.world_position().y, 5.0f);  // falling
  auto* rb = o.get_component<RigidBody>();
  rb->set_kinematic(true);
  o.transform.local_position = {1, 3, 0};
  s.engine.run_frames(10);
  EXPECT_EQ(o.world_position(), glm::vec3(1, 3, 0));
  EXPECT_EQ(rb->velocity, glm::vec3(0));
  rb->set_kinematic(false);
  s.engine.run_frames(10);
  EXPECT_LT(o.world_position().y, 3.0f);
}

TEST(PhysicsBodies, DisabledBodyLeavesTheWorld) {
  PhysicsScene s;
  SceneObject& o = s.box_body("Car", {0, 5, 0});
  s.engine.run_frames(2);
  EXPECT_EQ(s.world->entry_count(), 2u);  // the body and its collider
  o.set_active(false);
  EXPECT_EQ(s.world->entry_count(), 0u);
  const glm::vec3 at = o.world_position();
  s.engine.run_frames(5);
  EXPECT_EQ(o.world_position(), at);
}

}  // namespace
}  // namespace nl::test
