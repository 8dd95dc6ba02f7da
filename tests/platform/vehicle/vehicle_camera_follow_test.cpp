#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/physics/bullet_world.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/vehicle/vehicle_camera.hpp"

namespace nl::test {
namespace {

TEST(VehicleCameraFollow, ChaseSitsBehindAndAboveTheTargetLookingAtIt) {
  Engine e;
  SceneObject& car = e.create_object("Car");
  car.transform.local_position = {10, 0, 5};
  car.transform.set_local_euler_degrees({0, 90, 0});  // facing +x
  auto& cam = e.create_object("DriveCam").add_component<VehicleCamera>();
  cam.target = Ref<SceneObject>(car);
  cam.follow_distance = 3;
  cam.follow_height = 2;
  e.run_frame();
  const glm::vec3 p = cam.object().world_position();
  EXPECT_NEAR(p.x, 7.0f, 1e-3f);
  EXPECT_NEAR(p.y, 2.0f, 1e-3f);
  EXPECT_NEAR(p.z, 5.0f, 1e-3f);
  EXPECT_GT(glm::dot(cam.object().forward(), glm::vec3(1, 0, 0)), 0.9f);

  // The cinematic orbit keeps its distance and keeps the target in view.
  cam.set_cinematic();
  e.run_frames(30);
  const glm::vec3 to_car = car.world_position() - cam.object().world_position();
  EXPECT_NEAR(glm::length(glm::vec2(to_car.x, to_car.z)), cam.cinematic_distance, 0.5f);
  EXPECT_GT(glm::dot(cam.object().forward(), glm::normalize(to_car + glm::vec3(0, 1, 0))), 0.99f);
}

TEST(VehicleCameraFollow, FollowsWhereTheCarIsDrawnSoItMovesEveryFrame) {
  // 144 frames a second over 50 physics steps: a camera that followed the
  // stepped car would stand still on two frames of three.
  EngineSettings settings;
  settings.frame_time = 1.0 / 144;
  Engine e(settings);
  physics::BulletWorld world(e, physics::WorldSettings{glm::vec3(0.0f)});
  SceneObject& car = e.create_object("Car");
  car.add_component<RigidBody>().velocity = {0, 0, 25};
  auto& cam = e.create_object("DriveCam").add_component<VehicleCamera>();
  cam.target = Ref<SceneObject>(car);
  e.run_frames(300);  // caught up with the car
  std::vector<float> moves;
  float last = cam.object().world_position().z;
  for (int i = 0; i < 60; ++i) {
    e.run_frame();
    moves.push_back(cam.object().world_position().z - last);
    last = cam.object().world_position().z;
  }
  for (std::size_t i = 0; i < moves.size(); ++i) EXPECT_NEAR(moves[i], 25.0f / 144, 0.004f) << "frame " << i;
}

}  // namespace
}  // namespace nl::test
