// A full-screen ad over an app that asked to pause for one: game time, its
// waits and the physics steps stand still while the ad is up; real time, its
// waits and the ad's own countdown go on; on close the game goes on from
// where it stood. Without the request the game runs on behind the ad.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/ads/ads.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/routine.hpp"

namespace nl::test {
namespace {

using namespace nl::ads;

/// Counts physics steps and finished game-time and real-time waits of 0.5 s.
class Clocks : public Behaviour {
 public:
  int physics_steps = 0, game_waits = 0, real_waits = 0;
  void on_start() override {
    start(game_ticks());
    start(real_ticks());
  }
  void on_physics_step() override { ++physics_steps; }

 private:
  Routine game_ticks() {
    for (;;) {
      co_await seconds(0.5);
      ++game_waits;
    }
  }
  Routine real_ticks() {
    for (;;) {
      co_await real_seconds(0.5);
      ++real_waits;
    }
  }
};

struct HoldCase {
  const char* name;
  bool rewarded;
  bool pause_requested;
};

class FullscreenHold : public ::testing::TestWithParam<HoldCase> {};

TEST_P(FullscreenHold, GameTimeStandsStillWhileTheAdCoversAnAppThatAsked) {
  const HoldCase& c = GetParam();
  Engine engine;
  NetworkSettings s;
  s.video_seconds = 3;
  s.interstitial_seconds = 3;
  configure(s);
  set_app_pause_on_background(c.pause_requested);
  Clocks& clocks = engine.create_object("Clocks").add_component<Clocks>();
  engine.time().set_scale(0.5f);  // the hold keeps whatever scale the game had

  std::shared_ptr<InterstitialAd> interstitial = InterstitialAd::create("i");
  if (c.rewarded)
    RewardedVideo::instance().load({}, "r");
  else
    interstitial->load({});
  engine.run_frames(60);
  c.rewarded ? RewardedVideo::instance().show() : interstitial->show();
  ASSERT_NE(fullscreen(), "");

  engine.run_frame();  // the frame the ad opened in ran on
  const double game_time = engine.time().game_time(), real_time = engine.time().real_time();
  const int steps = clocks.physics_steps, game_waits = clocks.game_waits, real_waits = clocks.real_waits;
  const double video_left = video_seconds_left();
  engine.run_frames(120);  // 2 s, the ad still up
  ASSERT_NE(fullscreen(), "");
  EXPECT_NEAR(engine.time().real_time() - real_time, 2.0, 1e-6);
  EXPECT_GE(clocks.real_waits - real_waits, 3) << "real-time waits go on";
  if (c.rewarded) {
    EXPECT_NEAR(video_left - video_seconds_left(), 2.0, 0.02) << "the ad's own countdown goes on";
  }
  if (c.pause_requested) {
    EXPECT_EQ(engine.time().game_time(), game_time);
    EXPECT_EQ(engine.time().delta(), 0.0f);
    EXPECT_EQ(clocks.physics_steps, steps);
    EXPECT_EQ(clocks.game_waits, game_waits);
  } else {
    EXPECT_NEAR(engine.time().game_time() - game_time, 1.0, 1e-4);
    EXPECT_GT(clocks.physics_steps, steps);
  }

  ASSERT_TRUE(engine.run_until([] { return fullscreen().empty(); }, 120)) << "the ad closes by itself";
  const double closed_at = engine.time().game_time();
  engine.run_frames(60);
  EXPECT_NEAR(engine.time().game_time() - closed_at, 0.5, 1e-4) << "game time goes on after the close";
  EXPECT_FLOAT_EQ(engine.time().scale(), 0.5f);
  EXPECT_GT(clocks.physics_steps, steps);
}

INSTANTIATE_TEST_SUITE_P(AdNetwork, FullscreenHold,
                         ::testing::Values(HoldCase{"interstitial", false, true}, HoldCase{"rewarded", true, true},
                                           HoldCase{"interstitial_no_pause", false, false},
                                           HoldCase{"rewarded_no_pause", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nl::test
