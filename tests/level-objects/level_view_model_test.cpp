/*
 * Checks how a level is set up before its first frame: the player's car and the opponent are
 * placed, the opponent is tuned by mode and difficulty, and damage and view distance follow the
 * device's memory. Each of these tests writes its preferences, builds the scene, runs one frame
 * and then reads the objects back. The last test stands apart and covers the picture drawn for an
 * opponent.
 */
#include <set>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "level-objects/opponent_select.hpp"
#include "level-play/gameplay_fixture.hpp"
#include "platform/engine/random.hpp"

namespace nl::test {
namespace {

struct TuningCase {
  const char* name;
  std::int32_t mode;
  std::optional<std::int32_t> difficulty;  // nullopt: never stored
  float top_speed, torque;
  bool health_bar;
};

class OpponentTuning : public ::testing::TestWithParam<TuningCase> {};

TEST_P(OpponentTuning, ByModeAndDifficulty) {
  const TuningCase& c = GetParam();
  GameplayScene s;
  s.set("Mode", c.mode);
  s.set("Selected Level", 5);
  if (c.difficulty) s.set("Deficulti_Level", *c.difficulty);
  s.build();
  s.engine.run_frame();  // placement runs before the level's first frame
  // Read back rather than taken as 5, since a race draws its level at random.
  const int level = s.game->selectedLevel_Prefs;
  const LevelViewModel_Handler& vm = s.view_model(level);
  VehicleController& opp = s.opponent(level);
  EXPECT_FLOAT_EQ(opp.top_speed, c.top_speed);
  EXPECT_FLOAT_EQ(opp.engine_torque, c.torque);
  EXPECT_EQ(vm.opponentPlayer_health->active_self(), c.health_bar);
  EXPECT_TRUE(vm.opponentPlayer->active_self());
  EXPECT_TRUE(vm.path->active_self());
  EXPECT_FALSE(opp.accepts_control);
  EXPECT_EQ(vm.opponentPlayer->world_position(), vm.spawnPos_opponent->world_position());
}

// The built scene's opponent must start from 111 and 1111 for the last case to mean anything:
// difficulty 5 has no tuning of its own, so those values stay. A difficulty never stored gives 150
// and 3200 in career mode.
INSTANTIATE_TEST_SUITE_P(LevelViewModel, OpponentTuning,
                         ::testing::Values(TuningCase{"race_expert", 1, 2, 170, 3500, false},
                                           TuningCase{"career_never_stored", 0, std::nullopt, 150, 3200, true},
                                           TuningCase{"career_normal", 0, 1, 200, 3500, true},
                                           TuningCase{"career_expert", 0, 2, 240, 4000, true},
                                           TuningCase{"career_unknown_keeps_scene", 0, 5, 111, 1111, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class DeviceClass : public ::testing::TestWithParam<std::tuple<int, bool, float>> {};

TEST_P(DeviceClass, DamageAndViewDistanceByMemory) {
  auto [memory, damage, far_clip] = GetParam();
  GameplayScene s;
  SystemInfo::override_memory_mb(memory);
  s.set("Selected Level", 3);
  s.build();
  s.engine.run_frame();
  EXPECT_EQ(s.player().damage, damage);
  EXPECT_EQ(s.opponent(3).damage, damage);
  EXPECT_FLOAT_EQ(s.find("Levels/Level3/DriveCam/Rig/Lens").get_component<Camera>()->far_clip_plane, far_clip);
}

// The limit lies between the two values: 3100 still counts as the weaker device, with no damage
// and a view of 400, and 3101 gets damage and 500.
INSTANTIATE_TEST_SUITE_P(LevelViewModel, DeviceClass,
                         ::testing::Values(std::tuple{3100, false, 400.0f}, std::tuple{3101, true, 500.0f}));

TEST(LevelViewModel, PlacesThePlayerAndAimsTheCamera) {
  GameplayScene s;
  GameConstant::vehicle_no = 1;
  s.set("Selected Level", 7);
  s.build();
  EXPECT_FALSE(s.find("Vehicles/Vehicle1").active_self()) << "placed before the first frame, not at creation";
  s.engine.run_frame();
  SceneObject& car = s.find("Vehicles/Vehicle1");
  const LevelViewModel_Handler& vm = s.view_model(7);
  EXPECT_TRUE(car.active_self());
  EXPECT_EQ(car.world_position(), vm.spawnPos->world_position());
  // Both directions are unit vectors, so a dot product of 1 means that they point the same way.
  EXPECT_NEAR(glm::dot(car.forward(), vm.spawnPos->forward()), 1.0f, 1e-5f);
  EXPECT_TRUE(vm.driveCam->active_self());
  EXPECT_EQ(vm.driveCam->get_component<VehicleCamera>()->target.get(), &car);
  EXPECT_FALSE(s.find("Vehicles/Vehicle0").active_self());
}

TEST(OpponentSelectPicture, NeverDrawsTheLastPicture) {
  for (std::size_t count : {1u, 3u}) {
    std::set<std::string> shown;
    // Thirty seeds give each allowed picture ample chance to appear, so the set is compared whole:
    // with three pictures, 2.png must be absent and the other two present. A list of one has
    // nothing else to draw and shows its only picture.
    for (std::uint32_t seed = 0; seed < 30; ++seed) {
      Engine e;
      random::seed(seed);
      SceneObject& o = e.create_object("Opponent");
      auto& img = o.add_component<Image>();
      auto& sel = o.add_component<OpponentSelect>();
      for (std::size_t i = 0; i < count; ++i) sel.selectedOpponent.push_back("opponents/" + std::to_string(i) + ".png");
      sel.lastSprite = &img;
      e.run_frame();
      shown.insert(img.sprite);
    }
    if (count == 1)
      EXPECT_EQ(shown, (std::set<std::string>{"opponents/0.png"}));
    else
      EXPECT_EQ(shown, (std::set<std::string>{"opponents/0.png", "opponents/1.png"}));
  }
}

}  // namespace
}  // namespace nl::test
