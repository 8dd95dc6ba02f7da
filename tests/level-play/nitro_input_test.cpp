// The hand-over of the controls to the vehicles keeps up with a tree that
// changes under it: vehicles added, moved, switched off or destroyed between
// frames, and a fresh engine in place of an old one.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "platform/vehicle/drive_controls.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace nl::test {
namespace {

// Checks that DriveControls passes its gas and steering to the right vehicles each frame, even
// when the scene tree has changed since the last one. The fixture owns an engine with one
// DriveControls and runs a frame while there is no vehicle, so a car added by a test comes after
// the first hand-over. A test then changes the tree and asks handed(), which presses an amount,
// runs a frame and compares both inputs. Steering is the negated gas, so a vehicle that got just
// one of the two fails.
struct Handover {
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  DriveControls* controls = nullptr;

  Handover() {
    controls = &engine->create_object("DriveCanvas").add_component<DriveControls>();
    press(0.25f);
    engine->run_frame();  // the first hand-over, before any vehicle exists
  }
  VehicleController& car(const std::string& name, SceneObject* parent = nullptr) {
    auto& v = engine->create_object(name, parent).add_component<VehicleController>();
    v.accepts_control = true;
    return v;
  }
  void press(float gas) {
    controls->gas = gas;
    controls->steer = -gas;
  }
  /// Presses a new amount for one frame: returns whether `v` was handed it.
  bool handed(VehicleController& v, float gas) {
    // Pass an amount the vehicle does not already hold: with a repeated one, inputs left from an
    // earlier frame would compare equal and hide a missing hand-over.
    press(gas);
    engine->run_frame();
    return v.throttle_input == gas && v.steer_input == -gas;
  }
};

TEST(NitroInput, AVehicleAddedLaterIsHandedTheControls) {
  Handover h;
  VehicleController& first = h.car("Car");
  EXPECT_TRUE(h.handed(first, 0.5f));
  SceneObject& holder = h.engine->create_object("Holder");
  VehicleController& second = h.car("Second", &holder);
  EXPECT_TRUE(h.handed(second, 0.75f));
  EXPECT_FLOAT_EQ(first.throttle_input, 0.75f);
}

TEST(NitroInput, OnlyActiveEnabledPlayerDrivenVehiclesAreHandedTheControls) {
  struct Case {
    const char* what;
    void (*change)(VehicleController&, SceneObject& parent);
  };
  const Case cases[] = {
      {"parent deactivated", [](VehicleController&, SceneObject& p) { p.set_active(false); }},
      {"object deactivated", [](VehicleController& v, SceneObject&) { v.object().set_active(false); }},
      {"behaviour disabled", [](VehicleController& v, SceneObject&) { v.set_enabled(false); }},
      {"control refused", [](VehicleController& v, SceneObject&) { v.accepts_control = false; }},
      {"driven by the AI", [](VehicleController& v, SceneObject&) { v.ai_controlled = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new engine for each case, so that one change cannot hide the effect of the next.
    Handover h;
    SceneObject& parent = h.engine->create_object("Road");
    VehicleController& v = h.car("Car", &parent);
    ASSERT_TRUE(h.handed(v, 0.5f));
    c.change(v, parent);
    EXPECT_FALSE(h.handed(v, 0.75f));
    EXPECT_FLOAT_EQ(v.throttle_input, 0.5f) << "left as it was";
  }
}

TEST(NitroInput, AVehicleBackInTheHierarchyIsHandedTheControlsAgain) {
  Handover h;
  SceneObject& parked = h.engine->create_object("Parked");
  parked.set_active(false);
  VehicleController& v = h.car("Car", &parked);
  EXPECT_FALSE(h.handed(v, 0.5f));
  parked.set_active(true);
  EXPECT_TRUE(h.handed(v, 0.75f));
  SceneObject& road = h.engine->create_object("Road");
  v.object().set_parent(&road);
  EXPECT_TRUE(h.handed(v, 1.0f));
}

TEST(NitroInput, ADestroyedVehicleLeavesTheOthersDriving) {
  Handover h;
  VehicleController& gone = h.car("Gone");
  VehicleController& kept = h.car("Kept");
  ASSERT_TRUE(h.handed(kept, 0.5f));
  gone.object().destroy();
  // The destruction gets a frame of its own, with 0.5 still pressed. The reference `gone` must not
  // be used from here on.
  h.engine->run_frame();
  EXPECT_TRUE(h.handed(kept, 0.75f));
}

TEST(NitroInput, AFreshEngineHandsTheControlsToItsOwnVehicles) {
  Handover h;
  ASSERT_TRUE(h.handed(h.car("Old"), 0.5f));
  // Releasing the old engine first frees its memory for reuse; assigning over it would build the
  // new engine while the old one still held its address. `controls` dangles until it is set again
  // below.
  h.engine.reset();
  h.engine = std::make_unique<Engine>();  // often at the old one's address
  h.controls = &h.engine->create_object("DriveCanvas").add_component<DriveControls>();
  VehicleController& fresh = h.car("New");
  EXPECT_TRUE(h.handed(fresh, 0.75f));
}

}  // namespace
}  // namespace nl::test
