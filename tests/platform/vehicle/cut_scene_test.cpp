// The cut scene flies the camera rig through its shots, then gives the rig
// back to the chase camera and brings on what the scene names.
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "platform/vehicle/cut_scene.hpp"
#include "platform/vehicle/vehicle_camera.hpp"

namespace nl::test {
namespace {

// A car, a camera rig with its chase camera, and a film of three shots. The references are bound
// by their initializers in declaration order, so engine must come first and level before film. The
// film hangs under the level, so switching the level off takes the film with it.
struct Film {
  Engine engine;
  SceneObject& car = engine.create_object("Car");
  SceneObject& rig = engine.create_object("DriveCam");
  VehicleCamera& chase = rig.add_component<VehicleCamera>();
  SceneObject& button = engine.create_object("EngineButton");
  SceneObject& level = engine.create_object("Level");
  SceneObject& film = engine.create_object("CutScene", &level);
  CutScene* cut = nullptr;
  glm::vec3 shots[3] = {{0, 12, 80}, {9, 5, 22}, {-2, 3, -7}};

  Film() {
    chase.target = Ref<SceneObject>(car);
    button.set_active(false);
    for (glm::vec3 p : shots) {
      SceneObject& s = engine.create_object("Shot", &film);
      s.transform.local_position = p;
      // The half turn makes the shot look along -z, tilted by 10 degrees. That is why the first
      // test expects a dot product with -z of cos 10, about 0.985.
      s.transform.set_local_euler_degrees({10, 180, 0});
    }
    cut = &film.add_component<CutScene>();
    cut->camera = Ref<SceneObject>(rig);
    // Three shots over 2 s put the middle one at 1 s, the moment the first test checks it.
    cut->duration = 2;
    cut->show_at_end = {Ref<SceneObject>(button)};
    // next_mode adds to mode_changes, so that counter tells how often the end's actions ran: 0
    // during the film, 1 after it.
    cut->on_end = {Action{Ref<SceneObject>(rig), "VehicleCamera.next_mode", nullptr}};
  }
  float off(glm::vec3 p) const { return glm::distance(rig.world_position(), p); }
};

TEST(CutScene, FliesThroughItsShotsThenHandsTheRigBack) {
  Film f;
  f.engine.run_frame();
  EXPECT_TRUE(f.cut->playing);
  EXPECT_LT(f.off(f.shots[0]), 0.05f) << "opens on the first shot";
  EXPECT_FALSE(f.chase.enabled()) << "the chase camera waits";
  EXPECT_NEAR(glm::dot(f.rig.forward(), glm::vec3(0, 0, -1)), std::cos(glm::radians(10.0f)), 1e-3f);

  // Paused, the film stands still.
  const glm::vec3 before = f.rig.world_position();
  f.engine.time().set_scale(0);
  f.engine.run_frames(30);
  // Compared exactly and not within a tolerance, since at time scale 0 the rig may not creep at
  // all.
  EXPECT_EQ(f.rig.world_position(), before);
  f.engine.time().set_scale(1);

  // Waits on game time and not on a frame count, because the 30 paused frames must not count
  // towards the film's 2 s.
  ASSERT_TRUE(f.engine.run_until([&] { return f.engine.time().game_time() >= 1.0; }, 200));
  EXPECT_LT(f.off(f.shots[1]), 2.0f) << "halfway through, at the middle shot";
  EXPECT_FALSE(f.button.active_self());
  EXPECT_EQ(f.chase.mode_changes, 0);

  // Just short of the end, the rig is already close to the last shot but finished must still be
  // false, which shows that the end waits for the full duration.
  ASSERT_TRUE(f.engine.run_until([&] { return f.engine.time().game_time() >= 1.95; }, 200));
  EXPECT_LT(f.off(f.shots[2]), 0.5f) << "ends on the last shot";
  EXPECT_FALSE(f.cut->finished);
  ASSERT_TRUE(f.engine.run_until([&] { return f.cut->finished; }, 200));
  EXPECT_NEAR(f.engine.time().game_time(), 2.0, 0.05);
  EXPECT_TRUE(f.button.active_self());
  EXPECT_EQ(f.chase.mode_changes, 1) << "the end's operations ran once";
  EXPECT_TRUE(f.chase.enabled());
  EXPECT_FALSE(f.cut->playing);

  // Over for good: Play again does nothing, and the chase camera follows the car.
  f.cut->Play();
  f.engine.run_frames(120);
  EXPECT_FALSE(f.cut->playing);
  EXPECT_EQ(f.chase.mode_changes, 1);
  EXPECT_LT(glm::distance(f.rig.world_position(), f.car.world_position()), 15.0f);
}

TEST(CutScene, LeftMidFilmItGivesTheRigBackAndBringsNothingOn) {
  Film f;
  f.engine.run_frames(30);
  ASSERT_TRUE(f.cut->playing);
  // Deactivating the parent stops the film before its end. The rig still has to go back to the
  // chase camera, but the end's actions and show_at_end belong to a completed film, so the button
  // stays hidden and the mode count stays 0.
  f.level.set_active(false);
  f.engine.run_frames(200);
  EXPECT_TRUE(f.chase.enabled());
  EXPECT_FALSE(f.cut->playing);
  EXPECT_FALSE(f.button.active_self());
  EXPECT_EQ(f.chase.mode_changes, 0);
}

}  // namespace
}  // namespace nl::test
