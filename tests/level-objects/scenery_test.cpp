/*
 * Checks the components that move or dress the scenery: roadside pieces that take the
 * environment's materials, scrolling water, a spinning object and a model turned by dragging. Each
 * test creates a bare engine with only the objects it needs, runs a counted number of frames and
 * reads the result from materials, transforms or component fields. The spinner works by frame and
 * the water by scaled time, so their tests vary the frame time and the time scale to tell the two
 * apart.
 */
#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "level-objects/object_rotator.hpp"
#include "level-objects/rotatingyaxis.hpp"
#include "level-objects/side_stone_mat_change.hpp"
#include "level-objects/water_fall_texture.hpp"
#include "platform/engine/engine.hpp"
#include "platform/render/scene_settings.hpp"
#include "saved-state/game_constant.hpp"

namespace nl::test {
namespace {

/// The turn about the vertical axis of a rotation that has no other part.
float yaw_degrees(glm::quat q) { return glm::degrees(2.0f * std::atan2(q.y, q.w)); }

struct MaterialCase {
  std::int32_t area;
  const char* expected;  // the name of the material object the piece ends with
};

class RoadsidePiece : public ::testing::TestWithParam<MaterialCase> {};

TEST_P(RoadsidePiece, TakesTheEnvironmentsMaterialsAFrameAfterItIsCreated) {
  Engine e;
  auto material = [&](const char* name) { return Ref<Material>(&e.create_object(name).add_component<Material>()); };
  Ref<Material> scene_own = material("Own");
  SideStoneMatChange* piece = nullptr;
  MeshRenderer* renderer = nullptr;
  {
    // The renderer and the three lists are filled in before the scope closes, and the area is set
    // only after that, so a piece that chose its materials on creation would choose too early.
    Engine::BuildScope scope(e);
    SceneObject& o = e.create_object("Stone");
    renderer = &o.add_component<MeshRenderer>();
    renderer->materials = {scene_own};
    piece = &o.add_component<SideStoneMatChange>();
    piece->forest = {material("Forest"), material("ForestTrim")};
    piece->desert = {material("Desert")};
    piece->snow = {material("Snow")};
  }
  // The environment is set up after the level (and this piece) was activated.
  GameConstant::area = GetParam().area;
  ASSERT_EQ(renderer->materials[0]->object().name, "Own");
  e.run_frame();
  EXPECT_EQ(renderer->materials[0]->object().name, GetParam().expected);
  // Forest has two materials against the one the piece starts with, which shows that the list is
  // not just patched in its first slot.
  EXPECT_EQ(renderer->materials.size(), GetParam().area == 0 ? 2u : 1u) << "the whole list is replaced";
}

INSTANTIATE_TEST_SUITE_P(LevelObjects, RoadsidePiece,
                         ::testing::Values(MaterialCase{0, "Forest"}, MaterialCase{1, "Desert"}, MaterialCase{2, "Snow"},
                                           MaterialCase{3, "Own"}, MaterialCase{-1, "Own"}));

TEST(Waterfall, ScrollsItsOwnMaterialAtGameSpeed) {
  Engine e;
  auto& shared = e.create_object("Water").add_component<Material>();
  // x starts at 0.3 so that its reset to 0 shows, while y goes on from 0.1: one second at 0.5
  // brings it to 0.6.
  shared.main_texture_offset = {0.3f, 0.1f};
  SceneObject& fall = e.create_object("Fall");
  auto& renderer = fall.add_component<MeshRenderer>();
  renderer.materials = {Ref<Material>(shared)};
  auto& w = fall.add_component<WaterFall_Texture>();
  w.speed = 0.5f;
  e.run_frames(60);  // the first frame takes the material and scrolls it too
  ASSERT_TRUE(w.material());
  EXPECT_NE(w.material().get(), &shared);
  EXPECT_EQ(renderer.material().get(), w.material().get());
  EXPECT_FLOAT_EQ(w.material()->main_texture_offset.x, 0);
  EXPECT_NEAR(w.material()->main_texture_offset.y, 0.1f + 0.5f * 60 / 60.0f, 1e-4);
  EXPECT_FLOAT_EQ(shared.main_texture_offset.y, 0.1f) << "other meshes with the material stay still";

  e.time().set_scale(0.5f);
  const float before = w.material()->main_texture_offset.y;
  // Sixty frames are now half a second of game time, so the offset gains 0.25 instead of 0.5.
  e.run_frames(60);
  EXPECT_NEAR(w.material()->main_texture_offset.y - before, 0.25f, 1e-4);
}

struct SpinCase {
  double frame_time;
  int frames;  // one second
  float degrees;
};

class Spinner : public ::testing::TestWithParam<SpinCase> {};

// The turn is counted in frames, not time: one second gives 60 * 0.1 = 6 degrees at 60 frames a
// second but 3 at 30.
TEST_P(Spinner, TurnsATenthOfADegreeEachFrame) {
  const SpinCase& c = GetParam();
  Engine e;
  e.set_frame_time(c.frame_time);
  SceneObject& o = e.create_object("Windmill");
  o.transform.set_local_euler_degrees({30, 0, 10});
  auto& spin = o.add_component<rotatingyaxis>();
  // One extra frame, because the pose trails the field by a step: after 61 frames x is 6.1 and the
  // pose shows 6.
  e.run_frames(static_cast<std::uint64_t>(c.frames) + 1);
  EXPECT_NEAR(spin.x, c.degrees + 0.1f, 1e-3);
  // Set before the step: the pose shows the angle of the last frame, as a pure turn.
  glm::quat q = o.world_rotation();
  EXPECT_NEAR(q.x, 0, 1e-6);
  EXPECT_NEAR(q.z, 0, 1e-6);
  EXPECT_NEAR(yaw_degrees(q), c.degrees, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(LevelObjects, Spinner,
                         ::testing::Values(SpinCase{1.0 / 60, 60, 6}, SpinCase{1.0 / 30, 30, 3}));

// The turn is -0.2 degrees per pixel of x minus y, with y down. For {10, -10} that is -0.2 * 20 =
// -4, for {10, 10} the parts cancel, and {-5, 0} gives 1.
struct DragCase {
  const char* name;
  glm::vec2 move;  // window pixels, y down
  float turn;      // degrees about the vertical axis
};

class DragRotate : public ::testing::TestWithParam<DragCase> {};

TEST_P(DragRotate, TurnsByTheDragTimesTheSensitivity) {
  const DragCase& c = GetParam();
  Engine e;
  SceneObject& model = e.create_object("Model");
  auto& r = model.add_component<ObjectRotator>();
  const glm::vec2 from{200, 200};
  e.input().queue_pointer(true, from);
  // The press gets a frame of its own, so that the drag is measured from this point.
  e.run_frame();
  EXPECT_TRUE(r._isRotating);
  e.input().queue_pointer_move(from + c.move);
  e.run_frame();
  EXPECT_NEAR(yaw_degrees(model.transform.local_rotation), c.turn, 1e-4);
  e.input().queue_pointer(false, from + c.move);
  e.input().queue_pointer_move(from + c.move + glm::vec2{50, 0});
  e.run_frames(2);
  EXPECT_FALSE(r._isRotating);
  EXPECT_NEAR(yaw_degrees(model.transform.local_rotation), c.turn, 1e-4) << "no turn once the pointer is up";
}

INSTANTIATE_TEST_SUITE_P(LevelObjects, DragRotate,
                         ::testing::Values(DragCase{"right_and_up", {10, -10}, -4}, DragCase{"right_and_down", {10, 10}, 0},
                                           DragCase{"left", {-5, 0}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DragRotate, TurnsInItsOwnAxes) {
  Engine e;
  SceneObject& model = e.create_object("Model");
  model.transform.set_local_euler_degrees({0, 90, 0});
  model.add_component<ObjectRotator>();
  e.input().queue_pointer(true, {0, 0});
  e.run_frame();
  e.input().queue_pointer_move({10, 0});
  e.run_frame();
  // Ten pixels take 2 degrees off the 90 that the model starts with.
  EXPECT_NEAR(yaw_degrees(model.transform.local_rotation), 88, 1e-3);
}

TEST(DragRotate, APressOnTheModelItselfStartsAndEndsADrag) {
  Engine e;
  SceneObject& model = e.create_object("Model");
  auto& r = model.add_component<ObjectRotator>();
  e.run_frame();
  e.dispatch_pointer_down(model);
  EXPECT_TRUE(r._isRotating);
  e.input().queue_pointer_move({20, 0});
  e.run_frame();
  EXPECT_NEAR(yaw_degrees(model.transform.local_rotation), -4, 1e-4);
  e.dispatch_pointer_up(model);
  // With the drag ended these further 20 pixels must not count; they would bring the turn to -8.
  e.input().queue_pointer_move({40, 0});
  e.run_frame();
  EXPECT_NEAR(yaw_degrees(model.transform.local_rotation), -4, 1e-4);
}

}  // namespace
}  // namespace nl::test
