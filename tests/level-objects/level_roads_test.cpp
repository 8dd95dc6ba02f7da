// The shipped levels driven on real physics: every level's road holds the
// cars through its bends, the finish line stands at the end of its path, the
// fail zones line both edges, and the autopilot's driving completes each
// career level and each race level before the opponent.
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/autopilot.hpp"
#include "level-objects/level_view_model_handler.hpp"
#include "level-play/gameplay_script_handler.hpp"
#include "level-play/shipped_game.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/random.hpp"
#include "platform/physics/bullet_world.hpp"
#include "platform/physics/road_strip.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/store/sqlite_prefs.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace nl::test {
namespace {

struct LevelDrive : ShippedGame {
  float lowest_y = INFINITY;

  LevelDrive(int mode, int level, int difficulty) : ShippedGame(mode, level, difficulty) {}
  Gameplay_Script_Handler& load() {
    engine.load_scene_now(2);
    return *Gameplay_Script_Handler::gsh.get();
  }
  /// Plays the loaded level until an outcome dialog acts: presses the engine
  /// button when it shows, then `drive` steers the player's car every frame.
  template <class Drive>
  Gameplay_Script_Handler& play(Drive drive, int max_seconds = 240) {
    Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get();
    VehicleController* v = nullptr;
    for (int f = 0; f < 60 * max_seconds && g; ++f) {
      if (!v && g->engineButton && g->engineButton->active_in_hierarchy()) g->StartEngine();
      if (g->Player && g->Player->get_component<VehicleController>()->accepts_control) {
        v = g->Player->get_component<VehicleController>();
        drive(*v);
        lowest_y = std::min(lowest_y, g->Player->world_position().y);
      }
      engine.run_frame();
      g = Gameplay_Script_Handler::gsh.get();
      if (g && g->level_complete_or_fail_event) break;
    }
    EXPECT_NE(g, nullptr);
    return *g;
  }
  /// The autopilot's driving: along the opponent's line, braking for bends, around traffic.
  Gameplay_Script_Handler& autopilot() {
    Gameplay_Script_Handler& g = *Gameplay_Script_Handler::gsh.get();
    app::PathFollower follower{g.returnCurrentLevelViewModel()->opponentPlayer->get_component<AIDriver>()->route()};
    return play([&](VehicleController& v) {
      app::Pedals p;
      follower.drive(v, p);
      app::apply_pedals(v, p);
    });
  }
  /// An AI driver on the player's car, `lane` metres right of the road's middle;
  /// from the left lane it passes traffic on the right.
  Gameplay_Script_Handler& ai(float lane, bool nitro) {
    Gameplay_Script_Handler& g = *Gameplay_Script_Handler::gsh.get();
    auto& ai = g.Player->add_component<AIDriver>();
    ai.path = g.returnCurrentLevelViewModel()->path;
    ai.lane_offset = lane;
    ai.avoid_traffic = lane == -1.8f;
    ai.dodge_lanes = {3.6f};
    return play([&](VehicleController& v) {
      if (nitro) v.boost_input = 2.5f;
    });
  }
};

struct LevelCase {
  int mode, level;
};

class EveryLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(EveryLevel, TheAutopilotFinishesFirstOnTheRoad) {
  const LevelCase c = GetParam();
  LevelDrive d(c.mode, c.level, 0);
  // The race level is drawn at random: find a run that draws this one.
  Gameplay_Script_Handler* g = nullptr;
  for (std::uint32_t seed = 1; seed < 40; ++seed) {
    random::seed(seed);
    g = &d.load();
    if (g->selectedLevel_Prefs == c.level) break;
  }
  ASSERT_EQ(g->selectedLevel_Prefs, c.level);
  const SceneObject& finish = *d.engine.find("Levels/Level" + std::to_string(c.level) + "/Course/FinishLine");
  Gameplay_Script_Handler& done = d.autopilot();
  ASSERT_TRUE(done.level_complete_or_fail_event) << "no outcome in time";
  EXPECT_FALSE(done.level_fail->active_self()) << "failed: time over " << done.timeoverToFail << ", second "
                                               << done.secondposToFail;
  if (c.mode != 0) {
    EXPECT_TRUE(done.rank_first);
  }
  // It never left the road's surface, and (unless it rammed the rival out) it stopped past the line.
  EXPECT_GT(d.lowest_y, -0.5f);
  if (!done.beat_player && c.mode == 0) {
    EXPECT_LT(glm::distance(done.Player->world_position(), finish.world_position()), 80.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(LevelRoads, EveryLevel,
                         ::testing::Values(LevelCase{0, 1}, LevelCase{0, 2}, LevelCase{0, 3}, LevelCase{0, 4},
                                           LevelCase{0, 5}, LevelCase{0, 6}, LevelCase{0, 7}, LevelCase{0, 8},
                                           LevelCase{0, 9}, LevelCase{1, 10}, LevelCase{1, 11}),
                         [](const auto& info) {
                           return std::string(info.param.mode ? "Race" : "Career") + std::to_string(info.param.level);
                         });

TEST(LevelRoads, EachLevelHasItsOwnBendingRoadEndingAtItsFinishLine) {
  LevelDrive d(0, 1, 0);
  d.load();
  std::vector<glm::vec3> ends;
  for (int n = 1; n <= 11; ++n) {
    const std::string base = "Levels/Level" + std::to_string(n);
    const std::vector<glm::vec3> pts = path_points(*d.engine.find(base + "/Path"));
    ASSERT_GE(pts.size(), 20u) << base;
    // The road turns: its heading changes by tens of degrees somewhere along it.
    float most = 0;
    for (std::size_t i = 1; i < pts.size(); ++i) {
      const glm::vec3 dir = glm::normalize(pts[i] - pts[i - 1]);
      most = std::max(most, std::acos(std::clamp(dir.z, -1.0f, 1.0f)));
    }
    EXPECT_GT(most, 0.5f) << base << " runs straight";
    // The finish line is on the road, a run-out before the path's end.
    const glm::vec3 finish = d.engine.find(base + "/Course/FinishLine")->world_position();
    float nearest = INFINITY;
    for (const glm::vec3& p : pts) nearest = std::min(nearest, glm::distance(p, finish));
    EXPECT_LT(nearest, 12.0f) << base;
    EXPECT_GT(glm::distance(finish, pts.back()), 60.0f) << base;
    for (const glm::vec3& e : ends) EXPECT_GT(glm::distance(e, pts.back()), 50.0f) << base << " repeats a road";
    ends.push_back(pts.back());
  }
}

TEST(LevelRoads, TheExpertOpponentGetsThereFirstWithoutABoost) {
  LevelDrive d(0, 1, 2);
  random::seed(1);
  d.load();
  Gameplay_Script_Handler& g = d.ai(-1.8f, false);
  EXPECT_TRUE(g.beat_player);
  EXPECT_TRUE(g.secondposToFail);
}

TEST(LevelRoads, DrivingOffTheRoadEdgeFailsWithTheHitReason) {
  LevelDrive d(0, 1, 0);
  d.load();
  Gameplay_Script_Handler& g = d.ai(-12.0f, false);
  d.engine.run_frames(120);
  EXPECT_TRUE(g.level_complete_or_fail_event);
  EXPECT_FALSE(g.secondposToFail);
  EXPECT_LT(g.Player->world_position().z, 100.0f) << "failed on the way, not at the finish";
  ASSERT_TRUE(g.hitReason);
  EXPECT_TRUE(g.hitReason->active_in_hierarchy());
}

}  // namespace
}  // namespace nl::test
