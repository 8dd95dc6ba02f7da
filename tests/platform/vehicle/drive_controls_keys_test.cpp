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

}

// The keys and the pad drive alike whichever on-screen scheme shows: the
// stick steers by how far it is pushed, the triggers are the pedals.
TEST(DriveControlsKeys, TheBindingsDriveInEveryScheme) {
  for (std::int32_t scheme : {DriveControls::Arrows, DriveControls::Tilt, DriveControls::SteeringWheel}) {
    SCOPED_TRACE(scheme);
    Engine e;
    auto& c = e.create_object("DriveControls").add_component<DriveControls>();
    c.set_steering_scheme(scheme);
    e.run_frame();
    e.input().set_pad_axis(PadAxis::LeftX, -0.4f);
    e.input().set_pad_axis(PadAxis::TriggerRight, 0.75f);
    e.input().set_pad_axis(PadAxis::TriggerLeft, 0.25f);
    e.run_frame();
    EXPECT_FLOAT_EQ(c.steer, -0.4f);
    EXPECT_FLOAT_EQ(c.gas, 0.75f);
    EXPECT_FLOAT_EQ(c.brake, 0.25f);
    e.input().release_pad_axes();
    e.input().queue_key(Key::PadRight, true);  // the D-pad steers fully
    e.input().queue_key(Key::PadX, true);
    e.input().queue_key(Key::D, true);
    e.run_frame();
    EXPECT_FLOAT_EQ(c.steer, 1);
    EXPECT_FLOAT_EQ(c.handbrake, 1);
    EXPECT_FLOAT_EQ(c.gas, 0);
  }
}

}  // namespace
}  // namespace nl::test
