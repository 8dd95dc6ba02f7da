// The shipped game behind its full-screen ads: the in-level interstitial
// button and the time-over offer's video. While the ad covers the level the
// level's countdown and the opponent stand still; once it closes they go on.
#include <string>

#include <gtest/gtest.h>

#include "level-objects/level_view_model_handler.hpp"
#include "level-objects/time_script.hpp"
#include "level-play/gameplay_script_handler.hpp"
#include "level-play/shipped_game.hpp"
#include "platform/ads/ads.hpp"
#include "platform/ui/ui.hpp"

namespace nl::test {
namespace {

struct AdCase {
  const char* name;
  bool rewarded;  // the time-over offer's video, else the in-level interstitial
};

class FullscreenAdsPause : public ::testing::TestWithParam<AdCase> {};

TEST_P(FullscreenAdsPause, TheLevelStandsStillBehindTheAdAndGoesOnAfter) {
  const AdCase& c = GetParam();
  ShippedGame game(0, 1, 1);
  game.prefs->set_int("TermsShown", 1);
  game.prefs->set_int("userConsent", 1);
  game.prefs->set_int("RemoteConfigCheck", 1);
  game.engine.load_scene_now(0);  // the consent screen starts the ad service and passes on
  ASSERT_TRUE(game.engine.run_until([&] { return game.engine.scenes().active_name() == "Main_Menu"; }, 600));
  game.engine.load_scene_now(2);
  game.engine.run_frames(4 * 60);  // past the countdown: the opponent drives
  Gameplay_Script_Handler& g = *Gameplay_Script_Handler::gsh;
  TimeScript& clock = *g.level_timer();
  SceneObject& rival = *g.returnCurrentLevelViewModel()->opponentPlayer;

  auto press = [&](const char* path) {
    SceneObject* b = game.engine.find(path);
    ASSERT_TRUE(b && b->active_in_hierarchy()) << path;
    b->get_component<Button>()->press();
  };
  if (c.rewarded) {
    clock.TimerVal = 1;
    ASSERT_TRUE(game.engine.run_until([&] { return g.RewardedVideoDialogue_timeover->active_self(); }, 120));
    press("Canvas/TimeoverOffer/WatchButton");
  } else {
    press("Canvas/Primary/Group3/AdButton");
  }
  ASSERT_TRUE(game.engine.run_until([] { return !ads::fullscreen().empty(); }, 180)) << "no ad came up";
  game.engine.run_frame();

  const float timer = clock.TimerVal;
  const glm::vec3 rival_at = rival.world_position();
  const double game_time = game.engine.time().game_time();
  for (int frame = 0; frame < 90; ++frame) {  // 1.5 s, shorter than either ad
    game.engine.run_frame();
    ASSERT_FALSE(ads::fullscreen().empty());
    ASSERT_EQ(clock.TimerVal, timer) << "the level's countdown ran at frame " << frame;
    ASSERT_EQ(rival.world_position(), rival_at) << "the opponent moved at frame " << frame;
    ASSERT_EQ(game.engine.time().game_time(), game_time);
  }

  ASSERT_TRUE(game.engine.run_until([] { return ads::fullscreen().empty(); }, 600)) << "the ad never closed";
  const float after_close = clock.TimerVal;
  game.engine.run_frames(150);
  EXPECT_LE(clock.TimerVal, after_close - 2) << "the countdown goes on after the ad";
  EXPECT_NE(rival.world_position(), rival_at) << "the opponent drives on";
  if (c.rewarded) {
    EXPECT_FALSE(g.level_complete_or_fail_event);
    EXPECT_GT(clock.TimerVal, 60) << "the watched video gave the 70 s continue";
  }
}

INSTANTIATE_TEST_SUITE_P(AdsPlugin, FullscreenAdsPause,
                         ::testing::Values(AdCase{"interstitial", false}, AdCase{"rewarded_video", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nl::test
