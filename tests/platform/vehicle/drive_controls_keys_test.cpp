#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "platform/vehicle/drive_controls.hpp"

namespace nl::test {
namespace {

TEST(DriveControlsKeys, KeysAndAxesDriveThePedalsAndLetGoOnce) {
  Engine e;
  auto& c = e.create_object("DriveControls").add_component<DriveControls>();
  e.run_frame();

  // An on-screen button's press stays while no key is touched.
  c.gas = 0.7f;
  e.run_frame();
  EXPECT_FLOAT_EQ(c.gas, 0.7f);

  e.input().queue_key(Key::W, true);
  e.input().queue_key(Key::Left, true);
  e.input().queue_key(Key::Shift, true);
  e.run_frame();
  EXPECT_FLOAT_EQ(c.gas, 1);
  EXPECT_FLOAT_EQ(c.steer, -1);
  EXPECT_FLOAT_EQ(c.nitro, 1);

  e.input().queue_key(Key::W, false);
  e.input().queue_key(Key::Left, false);
  e.input().queue_key(Key::Shift, false);
  e.run_frame();
  EXPECT_FLOAT_EQ(c.gas, 0);
  EXPECT_FLOAT_EQ(c.steer, 0);
  EXPECT_FLOAT_EQ(c.nitro, 0);

  // A gamepad's axes steer in the tilt and wheel schemes, not with the arrows.
  e.input().set_axes(0.4f, -0.5f);
  e.run_frame();
  EXPECT_FLOAT_EQ(c.steer, 0);
  EXPECT_FLOAT_EQ(c.brake, 0.5f);
  c.set_steering_scheme(DriveControls::SteeringWheel);
  e.run_frame();
  EXPECT_FLOAT_EQ(c.steer, 0.4f);
}

}  // namespace
}  // namespace nl::test
