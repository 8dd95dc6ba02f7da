/*
 * Plays through the rewarded video offers: more time after the timer runs out, and double XP after
 * a completed level. ContinueScene configures a simulated ad network, builds a level and waits for
 * the first video to load. A test then brings up an offer, clicks it, lets the video play out and
 * checks what was granted. Requests and rewards are separate steps, so the tests also check that a
 * reward is granted once and that a reloaded scene leaves no old listener behind.
 */
#include <gtest/gtest.h>

#include "ads-and-services/mediation_settings.hpp"
#include "level-play/gameplay_fixture.hpp"
#include "platform/ads/ads.hpp"

namespace nl::test {
namespace {

constexpr float kFrozen = Gameplay_Script_Handler::kFrozenTimeScale;

// A career level with the ad network answering at once and a half-second video.
struct ContinueScene {
  ShippedConfig config;  // the ad unit and application ids
  GameplayScene s;

  // The network must be configured before build(), since the level asks for its first video as it
  // starts. With `fill` false the network has no video to give.
  explicit ContinueScene(bool fill = true) {
    ads::NetworkSettings net;
    net.fill = fill;
    net.latency = 0.1;
    net.video_seconds = 0.5;
    ads::configure(net);
    s.set("Selected Level", 1);
    s.build();
    // Longer than the 0.1 s latency.
    s.run_seconds(0.5);  // the first video has loaded
  }
  Gameplay_Script_Handler& game() { return *s.game; }
  bool offer_open() { return s.active("Canvas/TimeoverOffer"); }

  /// Lets the level timer run out and on to `value` behind the offer, then holds it there.
  void time_over_until(float value) {
    // Starts one unit before time over and lets the count go below zero, for at most 600 frames.
    // Stopping the timer then keeps the value fixed, so a test can predict the sum: -3 + 70 = 67.
    s.timer().TimerVal = 1;
    ASSERT_TRUE(s.engine.run_until([&] { return s.timer().TimerVal <= value; }, 60 * 10));
    s.timer().Stop = true;
    ASSERT_TRUE(offer_open());
  }
};

TEST(RewardedContinue, AWatchedVideoAfterTimeOverDrivesOnWithSeventyMoreSeconds) {
  for (bool fill : {true, false}) {
    SCOPED_TRACE(fill ? "fill on" : "fill off");
    ContinueScene c(fill);
    Gameplay_Script_Handler& g = c.game();
    c.time_over_until(-3);
    EXPECT_TRUE(g.timeoverToFail);
    EXPECT_TRUE(g.player_body()->is_kinematic);
    EXPECT_FALSE(c.s.active("Canvas/DriveControls"));
    Text* label = c.s.find("Canvas/TimeBar/TimerText").get_component<Text>();
    // Red beforehand, so that the white checked later has to come from the reward.
    label->color = Color{1, 0, 0, 1};

    g.WatchVideoClicked_Time();
    // A second click must not double the reward: the timer ends at 67, not at 137.
    g.WatchVideoClicked_Time();
    EXPECT_TRUE(g.isTime_Reward);
    // Enough for the half-second video to play and close.
    c.s.run_seconds(1);
    if (!fill) {
      EXPECT_EQ(ads::fullscreen(), "") << "no video: nothing happens";
      EXPECT_TRUE(c.offer_open());
      EXPECT_FLOAT_EQ(c.s.timer().TimerVal, -3);
      continue;
    }
    EXPECT_FALSE(c.offer_open());
    EXPECT_FLOAT_EQ(c.s.timer().TimerVal, 67);
    EXPECT_FALSE(g.player_body()->is_kinematic) << "the vehicle is free again";
    EXPECT_EQ(c.s.player().reset_requests, 1);
    EXPECT_EQ(label->color, (Color{1, 1, 1, 1}));
    EXPECT_TRUE(c.s.active("Canvas/DriveControls"));
    EXPECT_TRUE(c.s.active("Canvas/TimeBar"));
    EXPECT_TRUE(g.timeoverToFail) << "a later failure shows the time-over reason";

    // The next video grants nothing more: the request was spent.
    c.s.run_seconds(0.5);
    ASSERT_TRUE(g.rewardBasedVideo->is_loaded()) << "the next video loads when this one closes";
    // Shows a video without a click on an offer first, so its reward has no request to answer.
    g.RewardedAd();
    c.s.run_seconds(1);
    EXPECT_FLOAT_EQ(c.s.timer().TimerVal, 67);
  }
}

TEST(RewardedContinue, DoubleXpPaysTheLevelsXpAgainAndUnfreezesTheGame) {
  ContinueScene c;
  Gameplay_Script_Handler& g = c.game();
  g.level_complete_dailoug();
  c.s.run_seconds(3);
  // The level's own XP is already paid here, so the video adds the same 2200 again and makes 4400.
  ASSERT_EQ(c.s.get("XP"), 2200);
  ASSERT_FLOAT_EQ(c.s.engine.time().scale(), kFrozen);
  ASSERT_TRUE(c.s.active("Canvas/LevelComplete/DoubleXp"));

  g.WatchVideoClicked_DoubleXp();
  EXPECT_EQ(ads::fullscreen(), "rewarded:" + MediationSettings::rewardedAdUnitId);
  c.s.run_seconds(1);
  EXPECT_FLOAT_EQ(c.s.engine.time().scale(), 1.0f) << "the level behind the dialog runs again";
  EXPECT_EQ(c.s.get("XP"), 4400);
  EXPECT_FALSE(c.s.active("Canvas/LevelComplete/DoubleXp")) << "the level pays double once";
}

TEST(RewardedContinue, TheCloseButtonFailsTheLevelWithTheTimeOverReason) {
  ContinueScene c;
  c.time_over_until(-1);
  c.game().CrossButton();
  c.s.engine.run_frame();
  EXPECT_FALSE(c.offer_open());
  EXPECT_TRUE(c.s.active("Canvas/LevelFail/TimeoverReason"));
  EXPECT_FLOAT_EQ(c.s.engine.time().scale(), 1.0f);
}

TEST(RewardedContinue, OnlyTheControllerOfTheCurrentSceneHearsTheVideo) {
  ContinueScene c;
  GameplayScene& s = c.s;
  // Loading a scene by name runs this builder, which builds the fixture's level again and points
  // s.game at the new controller.
  s.engine.scenes().set_builder([&](Engine&, const SceneEntry&) { s.build(); });
  // Becomes false once its controller is destroyed, where a plain pointer would be left dangling.
  Ref<Gameplay_Script_Handler> first(s.game);
  ads::RewardedVideo& video = ads::RewardedVideo::instance();
  EXPECT_EQ(video.on_rewarded.subscriber_count(), 1u);

  s.engine.scenes().load("Level1");
  s.engine.run_frames(2);  // the reload, then the new controller's first frame
  ASSERT_FALSE(first) << "the first controller went with its scene";
  ASSERT_NE(s.game, nullptr);
  EXPECT_EQ(Gameplay_Script_Handler::gsh.get(), s.game);
  // Two subscribers here would mean that the destroyed controller could still be called by a
  // video.
  EXPECT_EQ(video.on_rewarded.subscriber_count(), 1u) << "the old controller's handlers went with it";
  EXPECT_EQ(video.on_closed.subscriber_count(), 1u);
  EXPECT_EQ(video.on_completed.subscriber_count(), 1u);

  s.run_seconds(0.5);
  c.time_over_until(-2);
  s.game->WatchVideoClicked_Time();
  s.run_seconds(1);
  // -2 + 70 = 68: the reward arrives once, at the new controller.
  EXPECT_FLOAT_EQ(s.timer().TimerVal, 68);
}

}  // namespace
}  // namespace nl::test
