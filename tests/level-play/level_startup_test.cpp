#include <set>

#include <gtest/gtest.h>

#include "level-play/gameplay_fixture.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/random.hpp"

namespace nl::test {
namespace {

int active_level(GameplayScene& s) {
  int found = -1;
  for (int n = 0; n <= GameplayScene::kCareerLevels + 2; ++n) {
    if (s.level(n).active_self()) {
      EXPECT_EQ(found, -1) << "more than one level is active";
      found = n;
    }
  }
  return found;
}

struct StartupCase {
  const char* name;
  std::int32_t mode, selected, season, memory_mb;
  int quality;
  std::int32_t traffic;
  bool time_bar, progress_panel;
  std::int32_t area;  // -1: left as it was
};

class Startup : public ::testing::TestWithParam<StartupCase> {};

TEST_P(Startup, ReadsTheChoicesAndSetsUpTheLevel) {
  const StartupCase& c = GetParam();
  GameplayScene s;
  SystemInfo::override_memory_mb(c.memory_mb);
  GameConstant::area = -1;
  s.set("Mode", c.mode);
  s.set("Selected Level", c.selected);
  s.set("Season_Level", c.season);
  s.build();

  EXPECT_EQ(Gameplay_Script_Handler::gsh.get(), s.game);
  EXPECT_EQ(QualitySettings::level, c.quality);
  EXPECT_EQ(QualitySettings::vsync_count, 0);
  EXPECT_EQ(QualitySettings::anti_aliasing, 0);
  EXPECT_TRUE(s.active("Levels"));
  ASSERT_EQ(s.game->totalLevels.size(), 12u);

  int level = active_level(s);
  if (c.mode == 0) {
    EXPECT_EQ(level, c.selected);
  } else {
    EXPECT_TRUE(level == 10 || level == 11) << level;
  }
  EXPECT_EQ(s.game->selectedLevel_Prefs, level);
  EXPECT_EQ(s.get("Selected Level"), c.selected) << "the stored choice is kept";

  auto* traffic = s.find("Traffic").get_component<TrafficSpawner>();
  EXPECT_EQ(traffic->total_cars, c.traffic);
  EXPECT_EQ(traffic->current_cars, c.traffic);
  EXPECT_EQ(s.active("Canvas/TimeBar"), c.time_bar);
  if (c.time_bar) {
    EXPECT_FLOAT_EQ(s.timer().TimerVal, 2.0f * static_cast<float>(s.game->timeAllow[c.selected - 1]));
  }
  EXPECT_EQ(s.active("Canvas/RaceProgress"), c.progress_panel);
  EXPECT_FALSE(s.active("Canvas/HealthPanel"));
  EXPECT_EQ(s.game->Player.get(), &s.find("Vehicles/Vehicle0"));
  EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
  EXPECT_FLOAT_EQ(s.engine.time().scale(), 1.0f);

  EXPECT_EQ(GameConstant::area, c.area);
  const char* suns[3] = {"Environment/ForestSun", "Environment/DesertSun", "Environment/SnowSun"};
  const Ref<Material> skies[3] = {s.game->forestSkybox, s.game->desertSkybox, s.game->snowSkybox};
  const Color fogs[3] = {s.game->fogcolor_forest, s.game->fogcolor_desert, s.game->fogcolor_snow};
  for (int e = 0; e < 3; ++e) EXPECT_EQ(s.find(suns[e]).active_self(), e == c.area) << suns[e];
  if (c.area >= 0) {
    EXPECT_EQ(RenderSettings::skybox.get(), skies[c.area].get());
    EXPECT_EQ(RenderSettings::sun.get(), s.find(suns[c.area]).get_component<Light>());
    EXPECT_EQ(RenderSettings::fog_color, fogs[c.area]);
  } else {
    EXPECT_FALSE(RenderSettings::skybox);
    EXPECT_FALSE(RenderSettings::sun);
  }
  // The level's scenery variant follows the environment.
  for (int e = 0; e < 3; ++e)
    EXPECT_EQ(s.view_model(level).trees[static_cast<std::size_t>(e)]->active_self(), e == c.area);
}

INSTANTIATE_TEST_SUITE_P(
    LevelStartup, Startup,
    ::testing::Values(
        StartupCase{"career_desert_low_memory", 0, 4, 1, 3100, 1, 7, true, false, 1},
        StartupCase{"career_forest_high_memory", 0, 1, 0, 3101, 3, 7, true, false, 0},
        StartupCase{"race_snow", 1, 4, 2, 8000, 3, 3, false, true, 2},
        StartupCase{"any_nonzero_mode_is_race", 5, 2, 0, 1024, 1, 3, false, true, 0},
        StartupCase{"unknown_environment", 0, 9, 3, 4000, 3, 7, true, false, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelStartup, RaceLevelIsDrawnFromBothRaceChildren) {
  std::set<int> seen;
  for (std::uint32_t seed = 0; seed < 40 && seen.size() < 2; ++seed) {
    GameplayScene s;
    random::seed(seed);
    s.set("Mode", 1);
    s.build();
    seen.insert(s.game->selectedLevel_Prefs);
  }
  EXPECT_EQ(seen, (std::set<int>{10, 11}));
}

// A stored level that names no playable child plays the nearest career level
// (child 0 is no level, 10 and 11 are race levels without an allowed time).
class MissingLevel : public ::testing::TestWithParam<std::pair<std::int32_t, int>> {};

TEST_P(MissingLevel, PlaysTheNearestCareerLevelAndSaysSo) {
  auto [stored, played] = GetParam();
  GameplayScene s;
  s.set("Selected Level", stored);
  s.build();
  EXPECT_EQ(active_level(s), played);
  EXPECT_FLOAT_EQ(s.timer().TimerVal, 2.0f * static_cast<float>(s.game->timeAllow[static_cast<std::size_t>(played - 1)]));
  auto lines = log::recent(20);
  std::string expected = fmt::format("there is no level {} to play; playing level {} instead", stored, played);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(expected) != std::string::npos; }), 1);
  s.engine.run_frames(3 * 60 + 5);
  EXPECT_TRUE(s.active("Canvas/EngineButton")) << "the level plays on";
}

INSTANTIATE_TEST_SUITE_P(LevelStartup, MissingLevel,
                         ::testing::Values(std::pair{0, 1}, std::pair{-7, 1}, std::pair{10, 9}, std::pair{4000, 9}));

TEST(LevelStartup, VehicleIndexPicksThePlayersVehicle) {
  for (auto [index, vehicle] : {std::pair{1, 1}, std::pair{0, 0}, std::pair{6, 0}, std::pair{-1, 0}}) {
    GameplayScene s;
    GameConstant::vehicle_no = index;
    s.build();
    EXPECT_EQ(s.game->Player.get(), &s.find("Vehicles/Vehicle" + std::to_string(vehicle))) << index;
  }
}

struct FirstFramesCase {
  const char* name;
  std::int32_t mode;
  bool player_drives_after_countdown;
};

class FirstFrames : public ::testing::TestWithParam<FirstFramesCase> {};

TEST_P(FirstFrames, LoadingFrameThenCountdownThenDriving) {
  const FirstFramesCase& c = GetParam();
  GameplayScene s;
  s.set("Mode", c.mode);
  s.set("Selected Level", 1);
  s.build();
  const int level = s.game->selectedLevel_Prefs;
  auto picture = [&](int i) { return s.find("Canvas/CountDown").child(static_cast<std::size_t>(i))->active_self(); };

  EXPECT_TRUE(s.active("Canvas/Loading"));
  s.engine.run_frame();  // frame 0
  EXPECT_TRUE(s.active("Canvas/Loading"));
  EXPECT_FALSE(s.active("Canvas/CountDown"));
  s.engine.run_frame();  // frame 1
  EXPECT_FALSE(s.active("Canvas/Loading"));
  EXPECT_TRUE(s.active("Canvas/CountDown"));
  EXPECT_TRUE(picture(0));
  // Everything stands while the countdown runs.
  EXPECT_FALSE(s.player().accepts_control);
  EXPECT_FALSE(s.opponent(level).accepts_control);

  s.run_seconds(1.0);
  EXPECT_FALSE(picture(0));
  EXPECT_TRUE(picture(1));
  s.run_seconds(1.0);
  EXPECT_FALSE(picture(1));
  EXPECT_TRUE(picture(2));
  s.run_seconds(1.0);
  EXPECT_FALSE(s.active("Canvas/CountDown"));
  EXPECT_FALSE(picture(2));
  EXPECT_TRUE(s.opponent(level).accepts_control) << "the opponent sets off in both modes";
  EXPECT_EQ(s.player().accepts_control, c.player_drives_after_countdown);
  EXPECT_EQ(s.active("Canvas/DriveControls"), c.player_drives_after_countdown);
  EXPECT_EQ(s.active("Canvas/EngineButton"), !c.player_drives_after_countdown);

  if (!c.player_drives_after_countdown) {
    s.game->StartEngine();
    EXPECT_TRUE(s.player().accepts_control);
    EXPECT_TRUE(s.active("Canvas/DriveControls"));
    EXPECT_FALSE(s.active("Canvas/EngineButton"));
  }
}

INSTANTIATE_TEST_SUITE_P(LevelStartup, FirstFrames,
                         ::testing::Values(FirstFramesCase{"career", 0, false}, FirstFramesCase{"race", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LevelStartup, CutSceneLevelOpensTheObjectiveInsteadOfCounting) {
  GameplayScene s;
  s.set("Selected Level", GameplayScene::kCutSceneLevel);
  s.build();
  s.engine.run_frames(2);  // the loading screen closes in frame 1
  bool counted = false;
  for (int f = 0; f < 4 * 60 - 2; ++f) {
    s.engine.run_frame();
    counted = counted || s.active("Canvas/CountDown");
    ASSERT_FALSE(s.active("Canvas/ObjectiveDialog")) << "frame " << f;
  }
  s.engine.run_frames(2);
  EXPECT_FALSE(counted);
  EXPECT_TRUE(s.active("Canvas/ObjectiveDialog"));
  EXPECT_EQ(s.game->objectives->text, "Objective of level 2");
  EXPECT_TRUE(s.game->showingPrimaryObjectives);
  EXPECT_FALSE(s.active("Canvas/EngineButton"));

  // OK hides the in-level buttons for 2 s.
  s.game->Ok_dailoug_pressed();
  EXPECT_FALSE(s.active("Canvas/ObjectiveDialog"));
  for (auto* g : {"Canvas/Group1", "Canvas/Group2", "Canvas/Group3"}) EXPECT_FALSE(s.active(g));
  s.run_seconds(1.9);
  EXPECT_FALSE(s.active("Canvas/Group1"));
  s.run_seconds(0.2);
  for (auto* g : {"Canvas/Group1", "Canvas/Group2", "Canvas/Group3"}) EXPECT_TRUE(s.active(g));
}

TEST(LevelStartup, SecondaryObjectiveByIndex) {
  GameplayScene s;
  s.set("Selected Level", 3);
  s.build();
  s.game->showSecondaryObjectives(1);
  EXPECT_EQ(s.game->objectives->text, "Second extra");
  EXPECT_TRUE(s.active("Canvas/ObjectiveDialog"));
  EXPECT_FALSE(s.game->showingPrimaryObjectives);
  s.game->Ok_dailoug_pressed();
  EXPECT_TRUE(s.active("Canvas/Group1")) << "only after the primary objective does OK hide the buttons";
  s.game->showSecondaryObjectives(5);  // no such text: the dialog shows the last one
  EXPECT_EQ(s.game->objectives->text, "Second extra");
}

}  // namespace
}  // namespace nl::test
