// The shipped levels driven on real physics: the road holds the cars, the
// finish line, the fail zones and the opponent's path all work through the
// Bullet world's triggers.
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "level-objects/level_view_model_handler.hpp"
#include "level-play/gameplay_script_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/physics/bullet_world.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/store/sqlite_prefs.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace nl::test {
namespace {

struct LevelDrive {
  std::shared_ptr<const Content> content = std::make_shared<const Content>(Content::open(NL_SOURCE_DIR "/data"));
  std::unique_ptr<SqlitePrefs> prefs = SqlitePrefs::open(":memory:");
  Engine engine;
  std::unique_ptr<physics::BulletWorld> world = physics::attach_bullet_world(engine);

  LevelDrive(int level, int difficulty) {
    set_content(content);
    engine.set_prefs(prefs.get());
    engine.scenes().set_build_list(content->build_list());
    engine.scenes().set_builder(content->builder());
    prefs->set_int("Mode", 0);
    prefs->set_int("Selected Level", level);
    prefs->set_int("Deficulti_Level", difficulty);
  }
  ~LevelDrive() {
    world.reset();
    set_content(nullptr);
  }
  /// Plays the level: presses the engine button when it shows, then an AI
  /// driver steers the player's car `lane` metres right of the opponent's path,
  /// with the nitro held down if `nitro`. Runs until an outcome dialog acts.
  Gameplay_Script_Handler& play(float lane, bool nitro) {
    engine.load_scene_now(2);
    Gameplay_Script_Handler* g = nullptr;
    VehicleController* v = nullptr;
    for (int f = 0; f < 60 * 60; ++f) {
      engine.run_frame();
      g = Gameplay_Script_Handler::gsh.get();
      if (!g) break;
      if (!v && g->engineButton && g->engineButton->active_in_hierarchy()) {
        g->StartEngine();
        auto& ai = g->Player->add_component<AIDriver>();
        ai.path = g->returnCurrentLevelViewModel()->path;
        ai.lane_offset = lane;
        v = g->Player->get_component<VehicleController>();
      }
      if (v && nitro) v->boost_input = 2.5f;
      if (g->level_complete_or_fail_event) break;
    }
    EXPECT_NE(g, nullptr);
    return *g;
  }
};

TEST(LevelRoads, ABoostedRunBeatsTheEasyOpponentToTheFinish) {
  LevelDrive d(1, 0);
  Gameplay_Script_Handler& g = d.play(-3.6f, true);
  EXPECT_TRUE(g.level_complete_or_fail_event);
  EXPECT_FALSE(g.secondposToFail);
  EXPECT_FALSE(g.level_fail_test);
  EXPECT_GT(g.Player->world_position().z, 280.0f);
}

TEST(LevelRoads, TheExpertOpponentGetsThereFirstWithoutABoost) {
  LevelDrive d(1, 2);
  Gameplay_Script_Handler& g = d.play(-3.6f, false);
  EXPECT_TRUE(g.beat_player);
  EXPECT_TRUE(g.secondposToFail);
}

TEST(LevelRoads, DrivingOffTheRoadEdgeFailsWithTheHitReason) {
  LevelDrive d(1, 0);
  Gameplay_Script_Handler& g = d.play(-15.0f, false);
  d.engine.run_frames(120);
  EXPECT_TRUE(g.level_complete_or_fail_event);
  EXPECT_FALSE(g.secondposToFail);
  EXPECT_LT(g.Player->world_position().z, 200.0f) << "failed on the way, not at the finish";
  ASSERT_TRUE(g.hitReason);
  EXPECT_TRUE(g.hitReason->active_in_hierarchy());
}

}  // namespace
}  // namespace nl::test
