/*
 * Checks the level countdown and the reward countdown, from the text and colour of their labels to
 * what happens in the level when they reach zero. The label tests run a bare engine holding one
 * timer, the time-over and reward tests run it inside a built gameplay scene, and the last test
 * plays through the shipped scene. All of them advance simulated frames, 60 to the second, and
 * read state between the one-second ticks, so a change in tick length or in the delay of the zero
 * test shifts what they see.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "level-objects/reward_timer.hpp"
#include "level-objects/time_script.hpp"
#include "level-play/gameplay_fixture.hpp"
#include "level-play/shipped_game.hpp"

namespace nl::test {
namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kRed{1, 0, 0, 1};

// Puts the label and the timer on the same object and hands the label back through the reference
// parameter. Both belong to the engine, so neither may be used after it is gone.
template <class Timer>
Timer& add_timer(Engine& e, Text*& label, float start, bool mm_ss) {
  SceneObject& o = e.create_object("Timer");
  label = &o.add_component<Text>();
  auto& t = o.add_component<Timer>();
  t.TimerText = label;
  t.TimerVal = start;
  t.mm_ss = mm_ss;
  return t;
}

// The length of seen also sets how long a case runs: entry i is read i + 0.5 seconds after the
// start.
struct LabelCase {
  const char* name;
  bool reward;  // RewardTimer, else TimeScript
  float start;
  bool mm_ss;
  // The label half-way through each second from the start: text and colour.
  std::vector<std::pair<std::string, Color>> seen;
};

class CountdownLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(CountdownLabel, ShowsTheValueEachSecondAndTurnsRedNearTheEnd) {
  const LabelCase& c = GetParam();
  // Declared before the engine, which is given only a raw pointer, so that the store is destroyed
  // after it.
  auto prefs = SqlitePrefs::open(":memory:");
  Engine e;
  e.set_prefs(prefs.get());
  Text* label = nullptr;
  if (c.reward)
    add_timer<RewardTimer>(e, label, c.start, c.mm_ss);
  else
    add_timer<TimeScript>(e, label, c.start, c.mm_ss);
  // Half a second in, then whole seconds, keeps each reading as far as possible from a tick on
  // either side.
  e.run_frames(30);
  for (std::size_t i = 0; i < c.seen.size(); ++i) {
    EXPECT_EQ(label->text, c.seen[i].first) << "second " << i;
    EXPECT_EQ(label->color, c.seen[i].second) << "second " << i;
    e.run_frames(60);
  }
}

// The colour limits are exclusive: 20 is still white and 19 red for the level timer, 6 white and 5
// red for the reward timer. A start value already under the limit stays white for its first
// second, as the case starting at 1 shows.
INSTANTIATE_TEST_SUITE_P(
    LevelObjects, CountdownLabel,
    ::testing::Values(
        // The first second shows the start value plainly, whatever the mode.
        LabelCase{"level_timer_minutes_seconds", false, 120, true,
                  {{"120", kWhite}, {"01:59", kWhite}, {"01:58", kWhite}}},
        LabelCase{"level_timer_plain", false, 120, false, {{"120", kWhite}, {"119", kWhite}, {"118", kWhite}}},
        LabelCase{"level_timer_red_below_20", false, 21, true,
                  {{"21", kWhite}, {"00:20", kWhite}, {"00:19", kRed}, {"00:18", kRed}}},
        LabelCase{"level_timer_below_zero", false, 1, true, {{"1", kWhite}, {"00:00", kRed}, {"-01:-01", kRed}}},
        LabelCase{"reward_timer_red_below_6", true, 7, false, {{"7", kWhite}, {"6", kWhite}, {"5", kRed}}}),
    [](const auto& info) { return std::string(info.param.name); });

// From 20, 90 frames hold one tick, to 19, which is red. The next 60 hold one more, taking 100 to
// 99, far above the limit, yet the colour must not return to white.
TEST(CountdownLabel, StaysRedWhenTheValueRisesAgain) {
  auto prefs = SqlitePrefs::open(":memory:");
  Engine e;
  e.set_prefs(prefs.get());
  Text* label = nullptr;
  auto& t = add_timer<TimeScript>(e, label, 20, false);
  e.run_frames(90);
  ASSERT_EQ(label->color, kRed);
  t.TimerVal = 100;  // a continue's bonus
  e.run_frames(60);
  EXPECT_EQ(label->text, "99");
  EXPECT_EQ(label->color, kRed) << "only the continue sets it back";
}

// With offer and fail both false, the level is expected to go on as if the time had not run out.
struct TimeOverCase {
  const char* name;
  float start;
  bool no_continue;  // the scene's isRewardedVideo_timeover
  bool offer, fail;
};

class TimeOver : public ::testing::TestWithParam<TimeOverCase> {};

// The zero test needs the exact value: 1 ticks to 0 and fires, while 1.5 goes to 0.5 and then
// -0.5, and -1 only moves further away.
TEST_P(TimeOver, AtExactlyZeroOffersTheContinueOrFails) {
  const TimeOverCase& c = GetParam();
  GameplayScene s;
  s.set("Selected Level", 1);
  s.build();
  s.game->isRewardedVideo_timeover = c.no_continue;
  s.engine.run_frames(1);
  // Switched on first, so that finding the controls hidden later can only come from the offer.
  s.game->driveControls->set_active(true);
  s.timer().TimerVal = c.start;
  // Zero comes with the next tick; the test after it runs within half a second.
  s.run_seconds(1.6);
  EXPECT_EQ(s.active("Canvas/TimeoverOffer"), c.offer);
  EXPECT_EQ(s.active("Canvas/LevelFail"), c.fail);
  EXPECT_EQ(s.game->timeoverToFail, c.offer || c.fail);
  if (c.fail) {
    EXPECT_TRUE(s.active("Canvas/LevelFail/TimeoverReason"));
  }
  if (c.offer) {
    EXPECT_FALSE(s.active("Canvas/DriveControls"));
    EXPECT_TRUE(s.game->Player->get_component<RigidBody>()->is_kinematic);
    // Behind the offer the clock runs on into negative values.
    s.run_seconds(2);
    // Three ticks have passed after about 3.6 seconds in all: 1, 0, -1, -2.
    EXPECT_FLOAT_EQ(s.timer().TimerVal, -2);
    EXPECT_FALSE(s.active("Canvas/LevelFail"));
  }
  if (!c.offer && !c.fail) {
    EXPECT_TRUE(s.active("Canvas/DriveControls"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    LevelObjects, TimeOver,
    ::testing::Values(TimeOverCase{"offers_the_continue", 1, false, true, false},
                      TimeOverCase{"fails_without_a_continue", 1, true, false, true},
                      TimeOverCase{"below_zero_never_fires", -1, false, false, false},
                      TimeOverCase{"jumping_past_zero_never_fires", 1.5f, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The label is a child of the panel and vanishes with it, while the timer is not. Both pointers
// refer to components in the engine of s and are valid only as long as s is.
struct RewardPanel {
  GameplayScene s;
  Text* label = nullptr;
  RewardTimer* timer = nullptr;

  explicit RewardPanel(float start, bool stop = false) {
    s.build();
    s.engine.run_frames(1);
    // The timer sits beside its panel, so only Stop freezes it after it fires.
    SceneObject& panel = s.engine.create_object("RewardPanel", &s.find("Canvas"));
    label = &s.engine.create_object("Label", &panel).add_component<Text>();
    timer = &s.engine.create_object("RewardTimer", &s.find("Canvas")).add_component<RewardTimer>();
    timer->TimerText = label;
    timer->TimerVal = start;
    timer->Stop = stop;
  }
};

// The label is read at 0.25, 0.75, 1.25 and 1.75 seconds, so it must be on in the first half of
// each second and off in the second half.
TEST(RewardTimer, BlinksFailsTheLevelAndClosesItsPanelAtZero) {
  RewardPanel p(3);
  std::vector<bool> shown;
  for (int i = 0; i < 4; ++i) {
    p.s.run_seconds(0.25);
    shown.push_back(p.label->enabled());
    p.s.run_seconds(0.25);
  }
  EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false}));
  EXPECT_FALSE(p.s.active("Canvas/LevelFail"));
  p.s.run_seconds(1.6);  // 0 at 3 s, seen within half a second
  EXPECT_TRUE(p.timer->Stop);
  EXPECT_FALSE(p.s.active("Canvas/RewardPanel"));
  EXPECT_TRUE(p.s.active("Canvas/LevelFail"));
  EXPECT_TRUE(p.s.active("Canvas/LevelFail/HitReason"));
  // Three more seconds would take a running timer to -3.
  p.s.run_seconds(3);
  EXPECT_FLOAT_EQ(p.timer->TimerVal, 0) << "frozen at its final value";
  EXPECT_EQ(p.label->text, "0");
}

// Stop holds the value but not the label's refresh: the text is still written and 3, being under
// 6, turns red. Unstopped, the timer would read 1 by now.
TEST(RewardTimer, StoppedFromTheStartKeepsItsValueAndTurnsRed) {
  RewardPanel p(3, true);
  p.s.run_seconds(2.5);
  EXPECT_FLOAT_EQ(p.timer->TimerVal, 3);
  EXPECT_EQ(p.label->text, "3");
  EXPECT_EQ(p.label->color, kRed);
  EXPECT_FALSE(p.s.active("Canvas/LevelFail"));
}

// The shipped offer's Close fails the level while the clock still reads 0;
// the zero tests that follow must not open the offer over the fail dialog.
TEST(TimeOver, CloseFailsTheLevelAndTheOfferStaysClosed) {
  ShippedGame game(0, 1, 1);
  game.engine.load_scene_now(2);
  game.engine.run_frames(3);
  Gameplay_Script_Handler& g = *Gameplay_Script_Handler::gsh;
  g.level_timer()->TimerVal = 1;
  ASSERT_TRUE(game.engine.run_until([&] { return g.RewardedVideoDialogue_timeover->active_self(); }, 120));
  game.engine.find("Canvas/TimeoverOffer/CloseButton")->get_component<Button>()->press();
  game.engine.run_frame();
  ASSERT_TRUE(g.level_fail->active_self());
  // Ninety frames cover three of the half-second zero tests. Without the reset on each frame a
  // tick would take the clock to -1, and the offer would stay closed for the wrong reason.
  for (int frame = 0; frame < 90; ++frame) {
    g.level_timer()->TimerVal = 0;  // every zero test of the next 1.5 s sees 0
    game.engine.run_frame();
    ASSERT_FALSE(g.RewardedVideoDialogue_timeover->active_self()) << "the offer came back at frame " << frame;
  }
  EXPECT_TRUE(g.level_fail->active_self());
  EXPECT_TRUE(g.timeoverReason->active_self());
}

}  // namespace
}  // namespace nl::test
