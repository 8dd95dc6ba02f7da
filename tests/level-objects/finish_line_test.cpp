/*
 * Checks what the finish line, the progress triggers and the ramming of the opponent do to a
 * running level. The hand-built scenes start from stored preferences and get their trigger and
 * contact events straight from the engine, so no vehicle has to drive anywhere. Running a scene
 * for some seconds lets the delayed steps fall due, and the outcome is read from the game
 * handler's flags and from which dialogs are active. The last test plays the shipped game instead
 * and leaves a level in the middle of its slow motion.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "level-objects/distance_calculate.hpp"
#include "level-objects/enemy_hit.hpp"
#include "level-objects/finish_line_script.hpp"
#include "level-play/shipped_game.hpp"
#include "level-play/gameplay_fixture.hpp"

namespace nl::test {
namespace {

// Owns the scene; line and rival point at objects that its engine creates, so they are good only
// as long as s is.
struct FinishScene {
  GameplayScene s;
  FinishLineScript* line = nullptr;
  SceneObject* rival = nullptr;

  explicit FinishScene(std::int32_t mode) {
    s.set("Mode", mode);
    s.set("Selected Level", 1);
    s.build();
    s.engine.run_frames(2);
    SceneObject& o = s.engine.create_object("FinishLine");
    line = &o.add_component<FinishLineScript>();
    line->drivecamera = &s.find("Levels/Level1/DriveCam");
    rival = &s.engine.create_object("Rival");
    // The tag marks the opponent for the line: the TrafficCar further down is given none, and its
    // entry has no effect.
    rival->tag = "Enemy";
  }
  SceneObject& player() { return *s.game->Player; }
  void arrive(SceneObject& who) { s.engine.dispatch_trigger_enter(line->object(), who); }
  float scale() { return s.engine.time().scale(); }
  float fixed_step() { return s.engine.time().fixed_step(); }
  bool stopped() { return player().get_component<RigidBody>()->is_kinematic; }
  std::int32_t camera_mode() { return s.find("Levels/Level1/DriveCam").get_component<VehicleCamera>()->mode; }
};

TEST(FinishLine, PlayerFirstRunsTheSlowMotionThenTheCompletion) {
  FinishScene f(1);
  // Switched on first so that the check below sees the arrival switch them off.
  f.s.game->driveControls->set_active(true);
  f.arrive(f.player());
  EXPECT_TRUE(f.s.game->rank_first);
  EXPECT_FALSE(f.s.active("Canvas/DriveControls"));
  EXPECT_EQ(f.camera_mode(), VehicleCamera::Cinematic);

  // run_seconds counts unscaled time while the delays run in game time. Slow motion starts at 0.1
  // s; the 0.7 + 0.5 s that follow take 2.4 s at half speed, so normal speed is back at about 2.5
  // s and the dialog is due 6 s later, at about 8.5 s. The checks fall at 0.05, 0.3, 1.6, 2.6, 8.4
  // and 8.7 s.
  f.s.run_seconds(0.05);
  EXPECT_FLOAT_EQ(f.scale(), 1);
  f.s.run_seconds(0.25);  // 0.1 s in: half speed, half step
  EXPECT_FLOAT_EQ(f.scale(), 0.5f);
  EXPECT_FLOAT_EQ(f.fixed_step(), 0.01f);
  EXPECT_FALSE(f.stopped());
  f.s.run_seconds(1.3);  // 0.7 s of game time at half speed: the vehicle stops
  EXPECT_TRUE(f.stopped());
  EXPECT_FLOAT_EQ(f.scale(), 0.5f);
  f.s.run_seconds(1.0);  // 0.5 s more: normal speed
  EXPECT_FLOAT_EQ(f.scale(), 1);
  EXPECT_FLOAT_EQ(f.fixed_step(), 0.02f);
  f.s.run_seconds(5.8);
  EXPECT_FALSE(f.s.active("Canvas/LevelComplete"));
  f.s.run_seconds(0.3);  // 6 s after normal speed returned
  EXPECT_TRUE(f.s.active("Canvas/LevelComplete"));
  EXPECT_TRUE(f.s.active("Canvas/LevelComplete/RankFirst"));
  EXPECT_FALSE(f.s.active("Canvas/LevelFail"));
}

TEST(FinishLine, AnotherEntryInSlowMotionHalvesTheStepAgainUntilEitherResetsIt) {
  FinishScene f(1);
  f.arrive(f.player());
  f.s.run_seconds(0.3);
  f.arrive(f.player());  // left and re-entered the volume
  // At half speed 0.2 s is the second entry's 0.1 s of delay, so its own halving has just
  // happened: 0.02 to 0.01 to 0.005.
  f.s.run_seconds(0.2);
  EXPECT_FLOAT_EQ(f.fixed_step(), 0.005f);
  f.s.run_seconds(3);
  EXPECT_FLOAT_EQ(f.fixed_step(), 0.02f);
  EXPECT_FLOAT_EQ(f.scale(), 1);
  f.s.run_seconds(7);
  EXPECT_TRUE(f.s.active("Canvas/LevelComplete"));
}

// One order of arrival in one mode, with the flags and the dialog that must follow; mode 1 is a
// race and 0 a career level.
struct ArrivalCase {
  const char* name;
  std::int32_t mode;
  bool player_first;
  const char* dialog;  // opened once both have arrived
  const char* detail;  // shown in it
  bool rank_first, beat_player;
};

class FinishArrivals : public ::testing::TestWithParam<ArrivalCase> {};

TEST_P(FinishArrivals, OnlyTheFirstArrivalCounts) {
  const ArrivalCase& c = GetParam();
  FinishScene f(c.mode);
  if (c.player_first) {
    f.arrive(f.player());
    f.arrive(*f.rival);
  } else {
    f.arrive(*f.rival);
    f.arrive(f.player());
  }
  EXPECT_EQ(f.s.game->rank_first, c.rank_first);
  EXPECT_EQ(f.s.game->beat_player, c.beat_player);
  EXPECT_TRUE(f.line->once);
  // Covers the longest path, the player's finish, whose dialog opens about 8.5 s after the
  // arrival.
  f.s.run_seconds(9);
  EXPECT_TRUE(f.s.active(c.dialog));
  EXPECT_TRUE(f.s.active(c.detail));
}

// A race ends in LevelComplete whoever is first and only the rank shown differs, while a career
// level lost to the opponent ends in LevelFail.
INSTANTIATE_TEST_SUITE_P(
    LevelObjects, FinishArrivals,
    ::testing::Values(
        ArrivalCase{"race_player_first", 1, true, "Canvas/LevelComplete", "Canvas/LevelComplete/RankFirst", true, false},
        ArrivalCase{"race_opponent_first", 1, false, "Canvas/LevelComplete", "Canvas/LevelComplete/RankSecond", false,
                    false},
        // The opponent's late arrival is recorded but the running sequence still completes.
        ArrivalCase{"career_player_first", 0, true, "Canvas/LevelComplete", "Canvas/LevelComplete/Stars", false, true},
        ArrivalCase{"career_opponent_first", 0, false, "Canvas/LevelFail", "Canvas/LevelFail/SecondReason", false,
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FinishLine, CareerSecondPlaceFailsOneSecondLaterWithoutSlowMotion) {
  FinishScene f(0);
  f.arrive(*f.rival);
  f.arrive(f.player());
  EXPECT_TRUE(f.s.game->secondposToFail);
  f.s.run_seconds(0.9);
  EXPECT_FALSE(f.s.active("Canvas/LevelFail"));
  EXPECT_FLOAT_EQ(f.scale(), 1);
  EXPECT_NE(f.camera_mode(), VehicleCamera::Cinematic);
  f.s.run_seconds(0.2);
  EXPECT_TRUE(f.s.active("Canvas/LevelFail/SecondReason"));
  EXPECT_FALSE(f.s.active("Canvas/LevelComplete"));
}

TEST(FinishLine, OtherObjectsChangeNothing) {
  FinishScene f(0);
  SceneObject& car = f.s.engine.create_object("TrafficCar");
  f.arrive(car);
  // Longer than either ending needs, so a sequence started by mistake would have set the flag by
  // now.
  f.s.run_seconds(9);
  EXPECT_FALSE(f.line->once);
  EXPECT_FALSE(f.s.game->level_complete_or_fail_event);
}

// The marker's x runs linearly over 290 units from -138, so a fraction of 0.5 gives -138 + 145 = 7
// and 1 gives 152.
struct ProgressCase {
  float fraction;
  float x;
};

class Progress : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(Progress, MovesTheEnteringVehiclesBarAndMarker) {
  const ProgressCase& c = GetParam();
  FinishScene f(1);
  SceneObject& icons = f.s.engine.create_object("Icons");
  SceneObject& pi = f.s.engine.create_object("PlayerIcon", &icons);
  SceneObject& ei = f.s.engine.create_object("EnemyIcon", &icons);
  // Only the player's icon gets a RectLayout; the opponent's has just its transform, so both kinds
  // of icon are covered.
  auto& player_rect = pi.add_component<RectLayout>();
  auto make = [&](float fraction) -> SceneObject& {
    SceneObject& o = f.s.engine.create_object("Progress");
    auto& d = o.add_component<DistanceCalculate>();
    d.percentage_complete = fraction;
    d.playericon = &pi;
    d.enemyicon = &ei;
    return o;
  };
  SceneObject& here = make(c.fraction);
  f.s.engine.dispatch_trigger_enter(here, f.player());
  EXPECT_FLOAT_EQ(f.s.game->player_DistanceFiller->fill_amount, c.fraction);
  EXPECT_FLOAT_EQ(pi.transform.local_position.x, c.x);
  EXPECT_FLOAT_EQ(pi.transform.local_position.y, 11);
  EXPECT_EQ(player_rect.anchored_position(), glm::vec2(c.x, 11)) << "where the screen shows it";
  EXPECT_FLOAT_EQ(ei.transform.local_position.x, 0) << "the opponent's marker stays";
  f.s.engine.dispatch_trigger_enter(here, *f.rival);
  EXPECT_FLOAT_EQ(f.s.game->enemy_DistanceFiller->fill_amount, c.fraction);
  EXPECT_FLOAT_EQ(ei.transform.local_position.x, c.x);
  EXPECT_FLOAT_EQ(ei.transform.local_position.y, -11);

  // Set, not raised: an earlier trigger moves the marker back.
  f.s.engine.dispatch_trigger_enter(make(0.25f), f.player());
  EXPECT_FLOAT_EQ(f.s.game->player_DistanceFiller->fill_amount, 0.25f);
  EXPECT_FLOAT_EQ(pi.transform.local_position.x, -138 + 72.5f);
}

INSTANTIATE_TEST_SUITE_P(LevelObjects, Progress,
                         ::testing::Values(ProgressCase{0, -138}, ProgressCase{0.5f, 7}, ProgressCase{1, 152}));

// Adds a health bar to the rival, parented to it. The bar's z scale stands for the health left: 1
// at the start, less 0.25 per contact, so the fourth contact uses it up.
struct RamScene {
  FinishScene f;
  SceneObject* bar = nullptr;
  explicit RamScene(std::int32_t mode) : f(mode) {
    auto& hit = f.rival->add_component<EnemyHit>();
    bar = &f.s.engine.create_object("Health", f.rival);
    bar->transform.local_scale = {1.6f, 0.15f, 1};
    hit.health = bar;
    hit.enemy_damageRate = 0.25f;
  }
  void contact(SceneObject& with) { f.s.engine.dispatch_contact(*f.rival, with); }
};

TEST(EnemyHit, TheFourthContactBeatsTheOpponentTwoSecondsLater) {
  RamScene r(0);
  for (int i = 1; i <= 3; ++i) {
    r.contact(r.f.player());
    EXPECT_FLOAT_EQ(r.bar->transform.local_scale.z, 1 - 0.25f * static_cast<float>(i));
  }
  // Longer than the two-second delay, so a completion set off by one of the first three contacts
  // would show here.
  r.f.s.run_seconds(3);
  EXPECT_FALSE(r.f.s.active("Canvas/LevelComplete"));
  r.contact(r.f.player());
  EXPECT_FLOAT_EQ(r.bar->transform.local_scale.z, 0);
  EXPECT_FLOAT_EQ(r.bar->transform.local_scale.x, 1.6f);
  r.f.s.run_seconds(1.9);
  EXPECT_FALSE(r.f.s.active("Canvas/LevelComplete"));
  r.contact(r.f.player());  // keeps shrinking; its own delayed call is ignored
  EXPECT_FLOAT_EQ(r.bar->transform.local_scale.z, -0.25f);
  r.f.s.run_seconds(0.2);
  EXPECT_TRUE(r.f.s.active("Canvas/LevelComplete"));
  EXPECT_EQ(r.f.camera_mode(), VehicleCamera::Chase) << "no cinematic";
}

// Five contacts are one more than it takes to win a career level, so a bar still at 1 shows that
// they were ignored rather than too few.
TEST(EnemyHit, RaceContactsAndOtherBodiesChangeNothing) {
  RamScene race(1);
  for (int i = 0; i < 5; ++i) race.contact(race.f.player());
  EXPECT_FLOAT_EQ(race.bar->transform.local_scale.z, 1);

  RamScene career(0);
  SceneObject& car = career.f.s.engine.create_object("TrafficCar");
  for (int i = 0; i < 5; ++i) career.contact(car);
  EXPECT_FLOAT_EQ(career.bar->transform.local_scale.z, 1);
  career.f.s.run_seconds(3);
  EXPECT_FALSE(career.f.s.game->level_complete_or_fail_event);
}

// Leaving a level through the pause dialog while the finish's slow motion
// has the physics step halved (once, or twice after a second crossing): the
// next level still starts at the project's step and time scale 1.
TEST(FinishLine, TheNextLevelStartsAtTheProjectStepHoweverTheLastWasLeft) {
  for (const char* exit : {"Canvas/PauseDialog/RestartButton", "Canvas/PauseDialog/HomeButton"})
    for (int crossings : {1, 2}) {
      SCOPED_TRACE(std::string(exit) + ", crossed " + std::to_string(crossings) + " times");
      ShippedGame game(0, 1, 1);
      game.engine.load_scene_now(2);
      game.engine.run_frames(3);
      const float project_step = game.engine.settings().fixed_step;
      // g and line belong to the scene loaded above; once the exit button is pressed only
      // game.engine is used, since that scene may be gone.
      Gameplay_Script_Handler& g = *Gameplay_Script_Handler::gsh;
      FinishLineScript* line = nullptr;
      game.engine.for_each_active<FinishLineScript>([&](FinishLineScript& f) { line = &f; });
      ASSERT_NE(line, nullptr);
      for (int i = 0; i < crossings; ++i) line->on_trigger_enter(*g.Player);
      game.engine.run_frames(12);  // 0.2 s: past the cinematic, into the slow motion
      ASSERT_FLOAT_EQ(game.engine.time().scale(), FinishLineScript::kSlowMotionScale);
      // Without a lowered step here the last checks would pass without proving anything.
      ASSERT_LT(game.engine.time().fixed_step(), project_step);
      g.pause_game_play();
      game.engine.run_frame();
      game.engine.find(exit)->get_component<Button>()->press();
      game.engine.run_frames(2);
      // An exit that does not lead back to Level1 needs the level loaded again, so that both exits
      // are compared at a level's start.
      if (game.engine.scenes().active_name() != "Level1") {
        game.engine.load_scene_now(2);  // the player picks a level from the menu again
        game.engine.run_frame();
      }
      EXPECT_FLOAT_EQ(game.engine.time().fixed_step(), project_step);
      EXPECT_FLOAT_EQ(game.engine.time().scale(), 1.0f);
    }
}

}  // namespace
}  // namespace nl::test
