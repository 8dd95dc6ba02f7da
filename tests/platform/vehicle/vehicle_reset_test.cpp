/*
 * Checks when a vehicle may be set back on its wheels, and how the camera's modes follow one
 * another. The reset test runs once for each ResetCase: it poses a car, gives its body a speed and
 * calls reset() directly, with no physics world and no frames run, so a change in the pose comes
 * from reset() alone. Refused cases must leave the car untouched, while accepted ones must level
 * it, lift it and stop it.
 */
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/vehicle/vehicle.hpp"
#include "platform/vehicle/vehicle_camera.hpp"

namespace nl::test {
namespace {

struct ResetCase {
  // Becomes part of the test's name, where GoogleTest takes only letters, digits and underscores,
  // and it must be unique within the suite.
  const char* name;
  glm::vec3 euler;     // degrees
  float speed_kmh;
  bool righted;
};

class VehicleReset : public ::testing::TestWithParam<ResetCase> {};

TEST_P(VehicleReset, RightsOnlyAStoppedTippedOverVehicle) {
  const ResetCase& c = GetParam();
  Engine e;
  SceneObject& car = e.create_object("Car");
  auto& v = car.add_component<VehicleController>();
  auto& body = car.add_component<RigidBody>();
  car.transform.local_position = {4, 1, -2};
  car.transform.set_local_euler_degrees(c.euler);
  body.velocity = {0, 0, c.speed_kmh / 3.6f};
  const glm::quat before = car.world_rotation();
  // Taken before the reset, which changes the rotation this is read from.
  glm::vec3 heading = car.forward();

  EXPECT_EQ(v.reset(), c.righted);
  // A refused request is counted as well.
  EXPECT_EQ(v.reset_requests, 1);
  if (!c.righted) {
    // Exact equality, because a refusal may not rewrite the pose even with nearly equal values.
    EXPECT_EQ(car.world_rotation(), before);
    EXPECT_EQ(car.world_position(), glm::vec3(4, 1, -2));
    return;
  }
  EXPECT_NEAR(glm::dot(car.up(), glm::vec3(0, 1, 0)), 1.0f, 1e-5f);
  // The heading is kept: the old forward axis, flattened, is the new forward.
  glm::vec3 flat = glm::normalize(glm::vec3(heading.x, 0, heading.z));
  // Normalizing is needed for pitched cars: at 62 degrees of pitch the flattened forward axis is
  // only cos 62, about 0.47, long.
  EXPECT_NEAR(glm::dot(car.forward(), flat), 1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(car.world_position().y, 1 + VehicleController::kResetLift);
  EXPECT_EQ(body.velocity, glm::vec3(0));
}

// The rows fence in both limits: a lean of 45 degrees is left alone and 62 is righted, and 3 km/h
// still counts as stopped while 20 does not.
INSTANTIATE_TEST_SUITE_P(
    Vehicle, VehicleReset,
    ::testing::Values(ResetCase{"on_its_roof", {0, 35, 180}, 0, true},
                      ResetCase{"on_its_side", {0, -120, 80}, 3, true},
                      ResetCase{"just_past_the_limit", {62, 10, 0}, 0, true},
                      ResetCase{"leaning_but_on_its_wheels", {0, 35, 45}, 0, false},
                      ResetCase{"tipped_but_still_moving", {0, 35, 180}, 20, false},
                      ResetCase{"upright", {0, 90, 0}, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VehicleCameraModes, NextModeCyclesAndLeavesCinematic) {
  Engine e;
  auto& cam = e.create_object("Cam").add_component<VehicleCamera>();
  const std::int32_t expected[] = {VehicleCamera::Near, VehicleCamera::Top, VehicleCamera::Chase};
  for (std::int32_t m : expected) {
    cam.next_mode();
    EXPECT_EQ(cam.mode, m);
  }
  // Cinematic is outside the cycle: next_mode never led to it above, and from it the next mode is
  // Chase.
  cam.set_cinematic();
  EXPECT_EQ(cam.mode, VehicleCamera::Cinematic);
  cam.next_mode();
  EXPECT_EQ(cam.mode, VehicleCamera::Chase);
  cam.set_mode(9);
  EXPECT_EQ(cam.mode, VehicleCamera::Chase);
}

}  // namespace
}  // namespace nl::test
