/*
 * Sends trigger events straight to the fail zone and the camera zone and checks what they do to a
 * small gameplay scene. ZoneScene builds that scene, adds a camera rig and makes zones and tagged
 * bodies on demand. The tests call dispatch_trigger_enter and dispatch_trigger_exit themselves, so
 * no collider or physics step is involved and the tag of the body decides the outcome.
 */
#include <string>

#include <gtest/gtest.h>

#include "level-objects/levelfail_triger.hpp"
#include "level-objects/turn_cameras.hpp"
#include "level-play/gameplay_fixture.hpp"
#include "platform/services/services.hpp"

namespace nl::test {
namespace {

struct ZoneScene {
  GameplayScene s;
  VehicleCamera* camera = nullptr;

  ZoneScene() {
    s.build();
    s.engine.run_frames(2);
    // The controller refers to the lens; the vehicle camera is on the rig's root.
    SceneObject& rig = s.engine.create_object("CameraRig");
    camera = &rig.add_component<VehicleCamera>();
    // The lens sits two levels below the rig, so a zone that starts from driveCamera has to look
    // up through the parents to reach the VehicleCamera.
    SceneObject& lens = s.engine.create_object("Lens", &s.engine.create_object("Mount", &rig));
    lens.add_component<Camera>();
    s.game->driveCamera = &lens;
  }
  template <class Zone>
  SceneObject& zone(const char* name) {
    SceneObject& o = s.engine.create_object(name);
    o.add_component<Zone>();
    return o;
  }
  SceneObject& tagged(const char* tag) {
    SceneObject& o = s.engine.create_object(std::string(tag) + "Body");
    o.tag = tag;
    return o;
  }
};

struct TagCase {
  const char* tag;
  bool fails;
};

class FailZone : public ::testing::TestWithParam<TagCase> {};

TEST_P(FailZone, FailsTheLevelForThePlayerOnly) {
  ZoneScene z;
  SceneObject& zone = z.zone<LevelfailTriger>("FailZone");
  SceneObject& body = z.tagged(GetParam().tag);
  z.s.engine.dispatch_trigger_enter(zone, body);
  EXPECT_EQ(z.s.active("Canvas/LevelFail"), GetParam().fails);
  // The reason is a child of the dialog and counts as active while the dialog is open, so both
  // follow the same flag.
  EXPECT_EQ(z.s.active("Canvas/LevelFail/HitReason"), GetParam().fails);
}

// The tag doubles as the test name, so it has to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(LevelObjects, FailZone,
                         ::testing::Values(TagCase{"Player", true}, TagCase{"Enemy", false}, TagCase{"Untagged", false}),
                         [](const auto& info) { return std::string(info.param.tag); });

TEST(FailZone, SeveralPlayerCollidersInOneFrameOpenTheDialogOnce) {
  ZoneScene z;
  SceneObject& zone = z.zone<LevelfailTriger>("FailZone");
  SceneObject& body = z.tagged("Player");
  SceneObject& wheel = z.s.engine.create_object("Wheel", &body);
  wheel.tag = "Player";
  // The count is shared by the whole process and may not start at zero, so the test compares
  // against the value before the events.
  const int vibrations = services::vibration_count();
  z.s.engine.dispatch_trigger_enter(zone, body);
  z.s.engine.dispatch_trigger_enter(zone, wheel);
  EXPECT_TRUE(z.s.active("Canvas/LevelFail"));
  EXPECT_EQ(services::vibration_count(), vibrations + 1);
}

TEST(CameraZone, BringsTheChaseCameraCloserForThePlayerAndSetsFixedValuesOnExit) {
  ZoneScene z;
  SceneObject& a = z.zone<TurnCameras>("TurnA");
  SceneObject& b = z.zone<TurnCameras>("TurnB");
  SceneObject& player = z.tagged("Player");
  SceneObject& rival = z.tagged("Enemy");
  // Start values that differ from both the entry pair 3 and 2 and the exit pair 3.2 and 1.4, so
  // each write shows.
  z.camera->follow_distance = 5;
  z.camera->follow_height = 4;

  z.s.engine.dispatch_trigger_enter(a, rival);
  EXPECT_FLOAT_EQ(z.camera->follow_distance, 5);
  EXPECT_FLOAT_EQ(z.camera->follow_height, 4);

  z.s.engine.dispatch_trigger_enter(a, player);
  EXPECT_FLOAT_EQ(z.camera->follow_distance, 3);
  EXPECT_FLOAT_EQ(z.camera->follow_height, 2);
  z.s.engine.dispatch_trigger_enter(b, player);
  // Leaving the first of two overlapping zones resets it, though still inside the second.
  z.s.engine.dispatch_trigger_exit(a, player);
  // Exit writes its own constants and does not bring back the 5 and 4 that held before the zone.
  EXPECT_FLOAT_EQ(z.camera->follow_distance, 3.2f);
  EXPECT_FLOAT_EQ(z.camera->follow_height, 1.4f);

  // Entering again puts the distance back to 3, so a reset wrongly caused by the rival would show
  // as 3.2.
  z.s.engine.dispatch_trigger_enter(a, player);
  z.s.engine.dispatch_trigger_exit(a, rival);
  EXPECT_FLOAT_EQ(z.camera->follow_distance, 3) << "the opponent leaving changes nothing";
}

}  // namespace
}  // namespace nl::test
