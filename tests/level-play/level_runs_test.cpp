// Whole levels of the shipped gameplay scene on real physics, driven by a
// player with the autopilot's reaction time at the engine button and its
// moment for the nitro, steering along the road's left lane.
// Outcomes, places, stars and XP are asserted; roads and timings may change.
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "app/autopilot_noise.hpp"
#include "level-objects/level_view_model_handler.hpp"
#include "level-objects/star_fx_controller.hpp"
#include "level-play/gameplay_script_handler.hpp"
#include "level-play/shipped_game.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/random.hpp"
#include "platform/physics/bullet_world.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/store/sqlite_prefs.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace nl::test {
namespace {

bool shown(const Ref<SceneObject>& o) { return o && o->active_in_hierarchy(); }

struct Level : ShippedGame {
  Gameplay_Script_Handler* g = nullptr;
  app::DriverNoise noise;
  AIDriver* driver = nullptr;
  std::optional<double> button_shown, engine_started;
  /// Seconds of game time the driver waits before driving at all (race mode).
  double idle_seconds = 0;
  /// Does the driver press the engine button?
  bool presses_engine = true;

  Level(int mode, int level, int difficulty, std::uint32_t seed) : ShippedGame(mode, level, difficulty) {
    prefs->set_int("Levels Unlocked", level);
    prefs->set_int("XP", 500);
    random::seed(seed);
    engine.load_scene_now(2);
    engine.run_frame();  // the loading frame
    g = Gameplay_Script_Handler::gsh.get();
    if (!g) throw std::runtime_error("the gameplay scene did not start");
    noise = app::DriverNoise::draw();
  }
  double now() { return engine.time().game_time(); }

  /// One frame of a player at the wheel.
  void drive_frame() {
    if (presses_engine && shown(g->engineButton)) {
      if (!button_shown) button_shown = now();
      if (noise.reacted(now() - *button_shown)) {
        g->StartEngine();
        engine_started = now();
      }
    }
    if (!engine_started && !shown(g->engineButton) && shown(g->driveControls) && now() >= idle_seconds)
      engine_started = now();  // race mode: the countdown let the car go
    VehicleController* v = g->player_vehicle();
    if (engine_started && v && v->accepts_control && !g->level_complete_or_fail_event) {
      if (!driver) {
        // The player keeps to the left lane and passes traffic on the right.
        driver = &g->Player->add_component<AIDriver>();
        driver->path = g->returnCurrentLevelViewModel()->path;
        driver->lane_offset = -1.8f;
        driver->avoid_traffic = true;
        driver->dodge_lanes = {3.6f};
      }
      v->boost_input = now() - *engine_started >= noise.nitro_after_seconds ? 2.5f : 1.0f;
    }
    engine.run_frame();
  }
  /// Drives until `done`, at most `seconds` of game time.
  bool drive_until(const std::function<bool()>& done, double seconds) {
    const double end = now() + seconds;
    while (!done()) {
      if (now() > end) return false;
      drive_frame();
    }
    return true;
  }
  /// Drives to the end of the level: the first outcome dialog.
  void finish() {
    ASSERT_TRUE(drive_until([&] { return g->level_complete_or_fail_event; }, 150)) << "no outcome";
  }
  bool won() const { return shown(g->level_complete_canvas) || shown(g->rate_us_dialoug); }
};

TEST(LevelRuns, AnEasyOpponentLosesToTheStartingCarMoreOftenThanAnExpert) {
  int wins[3] = {};
  constexpr std::uint32_t kSeeds = 8;
  for (int difficulty : {0, 2})
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
      Level l(0, 1, difficulty, seed);
      l.finish();
      if (l.won()) ++wins[difficulty];
    }
  EXPECT_LT(wins[2], wins[0]) << "the expert beats the player more often than the easy opponent";
  EXPECT_LT(wins[2], static_cast<int>(kSeeds)) << "the expert should win some runs";
}

TEST(LevelRuns, ARaceEndsFirstOrSecondWithThatPlacesStarsAndXp) {
  struct Row {
    double idle;  // seconds the player sits before driving
    bool first;
    int stars, xp;
  };
  for (const Row& row : {Row{0, true, 3, 500 + 2200}, Row{12, false, 2, 500 - 1100}}) {
    SCOPED_TRACE(row.first ? "first" : "second");
    Level l(1, 4, 2, 3);
    l.idle_seconds = l.now() + row.idle;
    l.finish();
    ASSERT_TRUE(shown(l.g->level_complete_canvas)) << "a race ends in its completion dialog either way";
    EXPECT_EQ(l.g->rank_first, row.first);
    EXPECT_EQ(shown(l.g->rank_first_image), row.first);
    EXPECT_EQ(shown(l.g->rank_second_image), !row.first);
    l.engine.run_frames(30);  // the XP count runs by frames
    EXPECT_EQ(l.g->stars->ea, row.stars);
    EXPECT_EQ(l.prefs->get_int("XP", 0), row.xp);
    EXPECT_EQ(l.prefs->get_int("Levels Unlocked", 0), 4) << "races unlock nothing";
  }
}

TEST(LevelRuns, TheCutSceneLevelFilmsThenTheObjectiveThenTheEngineAndCanBeWon) {
  Level l(0, 2, 0, 5);
  Gameplay_Script_Handler& g = *l.g;
  l.presses_engine = false;
  SceneObject* rig = l.engine.find("DriveCam");
  SceneObject* opening = l.engine.find("Levels/Level2/CutScene/Flyover");
  ASSERT_TRUE(rig && opening);
  bool countdown = false, filmed = false;
  std::optional<double> loading_closed, dialog;
  ASSERT_TRUE(l.drive_until(
      [&] {
        countdown |= shown(g.countDown);
        if (!loading_closed && !shown(g.loadingScreenObject)) loading_closed = l.now();
        filmed |= glm::distance(rig->world_position(), opening->world_position()) < 1;
        if (!dialog && shown(g.objective_dailoug)) dialog = l.now();
        return dialog && shown(g.engineButton);
      },
      10));
  EXPECT_FALSE(countdown) << "no 3-2-1 on a cut-scene level";
  EXPECT_TRUE(filmed) << "the camera flew the film's opening shot";
  EXPECT_NEAR(*dialog - *loading_closed, 4.0, 0.05);
  EXPECT_EQ(g.objectives->text, g.returnCurrentLevelViewModel()->objectiveText);
  EXPECT_FALSE(g.player_vehicle()->accepts_control) << "nothing drives before the engine starts";

  // OK hides the in-level buttons for 2 s.
  g.Ok_dailoug_pressed();
  EXPECT_FALSE(shown(g.objective_dailoug));
  EXPECT_FALSE(shown(g.gp_1));
  const double ok = l.now();
  l.engine.run_until([&] { return shown(g.gp_1); }, 400);
  EXPECT_NEAR(l.now() - ok, 2.0, 0.05);

  l.presses_engine = true;
  l.finish();
  EXPECT_TRUE(l.won());
  EXPECT_EQ(l.prefs->get_int("Levels Unlocked", 0), 3);
}

TEST(LevelRuns, ALevelLeftToRunOutOfTimeOffersTheContinue) {
  Level l(0, 1, 0, 2);
  Gameplay_Script_Handler& g = *l.g;
  l.presses_engine = false;  // the player never sets off
  ASSERT_TRUE(l.drive_until([&] { return shown(g.RewardedVideoDialogue_timeover); }, 200));
  EXPECT_TRUE(g.timeoverToFail);
  EXPECT_FALSE(g.level_complete_or_fail_event) << "an offer, not yet the failure";
  EXPECT_TRUE(g.player_body()->is_kinematic);
  EXPECT_FALSE(shown(g.driveControls));

  g.CrossButton();
  l.engine.run_frames(2);
  EXPECT_TRUE(shown(g.level_fail));
  EXPECT_TRUE(shown(g.timeoverReason));
  EXPECT_EQ(l.prefs->get_int("Levels Unlocked", 0), 1);
}

}  // namespace
}  // namespace nl::test
