#include <functional>
#include <string>
#include <utility>
#include <limits>

#include <gtest/gtest.h>

#include "level-play/gameplay_fixture.hpp"
#include "level-play/shipped_game.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/services/services.hpp"

namespace nl::test {
namespace {

using Op = void (Gameplay_Script_Handler::*)();
constexpr Op kCareerComplete = &Gameplay_Script_Handler::level_complete_dailoug;
constexpr Op kRaceComplete = &Gameplay_Script_Handler::level_complete_dailoug_Multiple;
constexpr Op kFail = &Gameplay_Script_Handler::level_fail_dailoug;

struct GuardCase {
  const char* name;
  Op first, second;
  const char* dialog;      // opened by the first call
  const char* not_opened;  // never opened by the second
};

class OnceGuard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(OnceGuard, OnlyTheFirstOutcomeOpensItsDialog) {
  const GuardCase& c = GetParam();
  GameplayScene s;
  s.set("Selected Level", 1);
  s.build();
  s.engine.run_frames(5);
  (s.game->*c.first)();
  ASSERT_TRUE(s.game->level_complete_or_fail_event);
  EXPECT_TRUE(s.active(c.dialog));
  s.engine.run_frames(20);
  std::int32_t xp = s.get("XP");
  int vibrations = services::vibration_count();
  (s.game->*c.second)();
  s.engine.run_frames(20);
  EXPECT_TRUE(s.active(c.dialog));
  EXPECT_FALSE(s.active(c.not_opened));
  EXPECT_EQ(s.get("XP"), xp) << "no second award";
  EXPECT_EQ(services::vibration_count(), vibrations);
  // The fail dialog's first step runs on every call: the vehicle stops even
  // behind the completion dialog.
  if (c.second == kFail) {
    EXPECT_TRUE(s.game->Player->get_component<RigidBody>()->is_kinematic);
  }
}

INSTANTIATE_TEST_SUITE_P(
    LevelOutcome, OnceGuard,
    ::testing::Values(GuardCase{"complete_then_fail", kCareerComplete, kFail, "Canvas/LevelComplete", "Canvas/LevelFail"},
                      GuardCase{"fail_then_complete", kFail, kCareerComplete, "Canvas/LevelFail", "Canvas/LevelComplete"},
                      GuardCase{"race_then_fail", kRaceComplete, kFail, "Canvas/LevelComplete", "Canvas/LevelFail"},
                      GuardCase{"complete_twice", kCareerComplete, kRaceComplete, "Canvas/LevelComplete",
                                "Canvas/LevelComplete/RankSecond"}),
    [](const auto& info) { return std::string(info.param.name); });

struct StarsCase {
  std::int32_t mode;
  std::int32_t allowed;
  float remaining;
  bool rank_first;
  std::int32_t stars;
};

class Stars : public ::testing::TestWithParam<StarsCase> {};

TEST_P(Stars, FromTheTimeLeftOrThePlace) {
  const StarsCase& c = GetParam();
  GameplayScene s;
  s.set("Mode", c.mode);
  s.set("Selected Level", 1);
  s.build();
  s.game->timeAllow[0] = c.allowed;
  s.timer().TimerVal = c.remaining;
  s.game->rank_first = c.rank_first;
  (s.game->*(c.mode == 0 ? kCareerComplete : kRaceComplete))();
  EXPECT_EQ(s.game->stars->ea, c.stars);
}

INSTANTIATE_TEST_SUITE_P(LevelOutcome, Stars,
                         ::testing::Values(StarsCase{0, 90, 22, false, 3},  // 90 / 4 = 22
                                           StarsCase{0, 90, 21, false, 2},
                                           StarsCase{0, 30, 7, false, 3},  // the threshold is 7, not 7.5
                                           StarsCase{0, 30, 6, false, 2},
                                           StarsCase{0, 30, -3, false, 2},
                                           StarsCase{1, 30, 0, true, 3},
                                           StarsCase{1, 30, 100, false, 2}));

TEST(LevelOutcome, HitHurdleCostsTheCareerStar) {
  GameplayScene s;
  s.set("Selected Level", 1);
  s.build();
  s.game->hit_hurdle = true;
  s.timer().TimerVal = 1000;
  s.game->level_complete_dailoug();
  EXPECT_EQ(s.game->stars->ea, 2);
}

struct XpCase {
  const char* name;
  std::int32_t mode;
  bool rank_first;
  std::int32_t start, step;
  float time_scale;
};

class XpCount : public ::testing::TestWithParam<XpCase> {};

TEST_P(XpCount, SavesTheWholeAwardAtOnceAndCountsTheLabelOnePerFrame) {
  const XpCase& c = GetParam();
  GameplayScene s;
  s.set("Mode", c.mode);
  s.set("Selected Level", 1);
  s.set("XP", c.start);
  s.build();
  s.engine.run_frames(2);
  s.game->rank_first = c.rank_first;
  s.engine.time().set_scale(c.time_scale);
  (s.game->*(c.mode == 0 ? kCareerComplete : kRaceComplete))();
  std::int64_t shown = c.start;
  const auto clamp = [](std::int64_t v) {
    return std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max());
  };
  const std::int64_t total = clamp(c.start + 11 * static_cast<std::int64_t>(c.step));
  EXPECT_EQ(s.get("XP"), total) << "saved whole with the outcome";
  for (int frame = 1; frame <= 11; ++frame) {
    s.engine.run_frame();
    shown = clamp(shown + c.step);
    ASSERT_EQ(s.game->Xptext->text, "   " + std::to_string(shown)) << "frame " << frame;
    ASSERT_EQ(s.get("XP"), total) << "frame " << frame;
  }
  EXPECT_EQ(shown, total);
  s.engine.run_frames(5);
  EXPECT_EQ(s.get("XP"), total);
  EXPECT_EQ(s.game->xp, total);
}

INSTANTIATE_TEST_SUITE_P(
    LevelOutcome, XpCount,
    ::testing::Values(XpCase{"career", 0, false, 0, 200, 1.0f},
                      XpCase{"career_frozen", 0, false, 150, 200, 0.00001f},
                      XpCase{"race_first", 1, true, 500, 200, 1.0f},
                      XpCase{"race_second_goes_negative", 1, false, 500, -100, 1.0f},
                      XpCase{"saturates_high", 0, false, std::numeric_limits<std::int32_t>::max() - 1000, 200, 1.0f},
                      XpCase{"saturates_low", 1, false, std::numeric_limits<std::int32_t>::min() + 150, -100, 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelOutcome, RaceLostShowsMinus600) {
  GameplayScene s;
  s.set("Mode", 1);
  s.set("XP", 500);
  s.build();
  s.game->level_complete_dailoug_Multiple();
  s.engine.run_frames(12);
  EXPECT_EQ(s.get("XP"), -600);
  EXPECT_EQ(s.game->Xptext->text, "   -600");
  EXPECT_TRUE(s.active("Canvas/LevelComplete/RankSecond"));
  EXPECT_FALSE(s.active("Canvas/LevelComplete/RankFirst"));
  EXPECT_FALSE(s.active("Canvas/LevelComplete/DoubleXp"));
  EXPECT_FALSE(s.active("Canvas/Primary"));
  EXPECT_EQ(s.get("Levels Unlocked", 1), 1) << "races unlock nothing";
}

struct UnlockCase {
  std::int32_t selected, unlocked, stored;
};

class Unlock : public ::testing::TestWithParam<UnlockCase> {};

TEST_P(Unlock, CompletingTheHighestOpenLevelOpensTheNext) {
  const UnlockCase& c = GetParam();
  GameplayScene s;
  s.set("Selected Level", c.selected);
  s.set("Levels Unlocked", c.unlocked);
  s.set("RatedByUser", 1);
  s.build();
  s.game->level_complete_dailoug();
  EXPECT_EQ(s.get("Levels Unlocked"), c.stored);
}

INSTANTIATE_TEST_SUITE_P(LevelOutcome, Unlock,
                         ::testing::Values(UnlockCase{5, 5, 6}, UnlockCase{3, 5, 5}, UnlockCase{9, 9, 10},
                                           UnlockCase{std::numeric_limits<std::int32_t>::max(),
                                                      std::numeric_limits<std::int32_t>::max(),
                                                      std::numeric_limits<std::int32_t>::max()}));

TEST(LevelOutcome, CareerCompletionOpensTheDialogAndFreezesAfterTwoSeconds) {
  GameplayScene s;
  s.set("Selected Level", 4);
  s.build();
  s.engine.run_frames(2);
  s.game->level_complete_dailoug();
  EXPECT_TRUE(s.active("Canvas/LevelComplete"));
  EXPECT_TRUE(s.active("Canvas/LevelComplete/DoubleXp"));
  EXPECT_FALSE(s.active("Canvas/Primary"));
  EXPECT_FALSE(s.active("Canvas/RateUs"));
  for (auto* g : {"Canvas/Group1", "Canvas/Group2", "Canvas/Group3"}) EXPECT_FALSE(s.active(g));
  s.run_seconds(1.95);
  EXPECT_FLOAT_EQ(s.engine.time().scale(), 1.0f);
  s.run_seconds(0.1);
  EXPECT_FLOAT_EQ(s.engine.time().scale(), Gameplay_Script_Handler::kFrozenTimeScale);
}

struct FailCase {
  const char* name;
  bool timeover, second, sound_manager;
  const char* reason;
};

class Fail : public ::testing::TestWithParam<FailCase> {};

TEST_P(Fail, ShowsOneReasonAndFreezesOnlyWithASoundManager) {
  const FailCase& c = GetParam();
  GameplayScene s;
  s.with_sound_manager = c.sound_manager;
  s.build();
  s.engine.run_frames(2);
  s.game->timeoverToFail = c.timeover;
  s.game->secondposToFail = c.second;
  int vibrations = services::vibration_count();
  s.game->level_fail_dailoug();
  EXPECT_TRUE(s.active("Canvas/LevelFail"));
  EXPECT_TRUE(s.active("Canvas/Primary")) << "the fail dialog leaves the primary canvas";
  EXPECT_EQ(services::vibration_count(), vibrations + 1);
  for (auto* r : {"Canvas/LevelFail/HitReason", "Canvas/LevelFail/TimeoverReason", "Canvas/LevelFail/SecondReason"})
    EXPECT_EQ(s.active(r), std::string(r) == c.reason) << r;
  EXPECT_TRUE(s.game->Player->get_component<RigidBody>()->is_kinematic);
  s.run_seconds(2.1);
  EXPECT_FLOAT_EQ(s.engine.time().scale(), c.sound_manager ? Gameplay_Script_Handler::kFrozenTimeScale : 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    LevelOutcome, Fail,
    ::testing::Values(FailCase{"hit", false, false, false, "Canvas/LevelFail/HitReason"},
                      FailCase{"second", false, true, true, "Canvas/LevelFail/SecondReason"},
                      FailCase{"timeover_wins", true, true, true, "Canvas/LevelFail/TimeoverReason"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelOutcome, CompletionsFreezeWithoutASoundManagerToo) {
  for (Op op : {kCareerComplete, kRaceComplete}) {
    GameplayScene s;
    s.set("RatedByUser", 1);
    s.build();
    (s.game->*op)();
    s.run_seconds(2.1);
    EXPECT_FLOAT_EQ(s.engine.time().scale(), Gameplay_Script_Handler::kFrozenTimeScale);
  }
}

// Every third level asks for a rating instead, until the player accepts.
struct RatingCase {
  const char* name;
  Op button;
  bool prompt_stays;
  std::int32_t rated;
};

class RatingPrompt : public ::testing::TestWithParam<RatingCase> {};

TEST_P(RatingPrompt, OpensOnEveryThirdLevelWithoutXpOrFreeze) {
  const RatingCase& c = GetParam();
  GameplayScene s;
  ShippedConfig config;
  s.set("Selected Level", 6);
  s.set("Levels Unlocked", 6);
  s.set("XP", 1000);
  s.build();
  s.game->level_complete_dailoug();
  EXPECT_EQ(s.get("Levels Unlocked"), 7);
  EXPECT_TRUE(s.active("Canvas/RateUs"));
  EXPECT_FALSE(s.active("Canvas/LevelComplete"));
  s.run_seconds(3);
  EXPECT_EQ(s.get("XP"), 1000);
  EXPECT_FLOAT_EQ(s.engine.time().scale(), 1.0f);

  std::size_t urls = services::opened_urls().size();
  (s.game->*c.button)();
  EXPECT_TRUE(s.active("Canvas/LevelComplete"));
  EXPECT_FALSE(s.active("Canvas/Primary"));
  EXPECT_FALSE(s.active("Canvas/LevelComplete/DoubleXp"));
  EXPECT_EQ(s.active("Canvas/RateUs"), c.prompt_stays);
  EXPECT_EQ(s.get("RatedByUser"), c.rated);
  if (c.rated) {
    ASSERT_EQ(services::opened_urls().size(), urls + 1);
    EXPECT_EQ(services::opened_urls().back(), config_string("store_page"));
  } else {
    EXPECT_EQ(services::opened_urls().size(), urls);
  }
  s.engine.run_frames(20);
  EXPECT_EQ(s.get("XP"), 1000) << "no XP count on this path";
}

INSTANTIATE_TEST_SUITE_P(
    LevelOutcome, RatingPrompt,
    ::testing::Values(RatingCase{"rate", &Gameplay_Script_Handler::rateUSButton, true, 1},
                      RatingCase{"not_now", &Gameplay_Script_Handler::not_now_rate, true, 0},
                      RatingCase{"dont_like", &Gameplay_Script_Handler::dont_like_rate, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelOutcome, RatedPlayerGetsTheCompletionOnThirdLevels) {
  GameplayScene s;
  s.set("Selected Level", 3);
  s.set("RatedByUser", 1);
  s.build();
  s.game->level_complete_dailoug();
  EXPECT_FALSE(s.active("Canvas/RateUs"));
  EXPECT_TRUE(s.active("Canvas/LevelComplete"));
  s.engine.run_frames(12);
  EXPECT_EQ(s.get("XP"), 2200);
}

// On the shipped scene: whichever exit a player presses, at whichever frame of
// the count, the level's unlock and whole award are saved, and only once.
TEST(LevelOutcome, LeavingDuringTheXpCountKeepsTheWholeAward) {
  constexpr std::int32_t kStartXp = 500;
  const std::pair<const char*, const char*> exits[] = {{"Canvas/LevelComplete/NextButton", "Main_Menu"},
                                                       {"Canvas/LevelComplete/RestartButton", "Level1"},
                                                       {"Canvas/LevelComplete/HomeButton", "Main_Menu"}};
  for (const auto& [button, scene] : exits)
    for (int frame = 0; frame <= 12; ++frame) {
      SCOPED_TRACE(std::string(button) + " at frame " + std::to_string(frame));
      ShippedGame game(0, 4, 1);
      game.prefs->set_int("Levels Unlocked", 4);
      game.prefs->set_int("XP", kStartXp);
      game.engine.load_scene_now(2);
      game.engine.run_frames(3);
      Gameplay_Script_Handler::gsh->level_complete_dailoug();
      game.engine.run_frames(static_cast<std::uint64_t>(frame));
      game.engine.find(button)->get_component<Button>()->press();
      game.engine.run_frames(3);
      ASSERT_EQ(game.engine.scenes().active_name(), scene);
      EXPECT_EQ(game.prefs->get_int("XP", 0), kStartXp + 2200);
      EXPECT_EQ(game.prefs->get_int("Levels Unlocked", 0), 5);
    }
}

// A stored "Selected Level" the scene has no level for is played as its
// nearest level, and its outcome is that level's: stars, unlock, prompt, XP.
TEST(LevelOutcome, AnOutOfRangeSelectedLevelIsPaidAsThePlayedLevel) {
  struct Case {
    std::int32_t stored, unlocked, rated;
    std::int32_t played, unlocked_after, xp_gain;
    bool prompt;
  };
  for (const Case& c : {Case{0, 1, 0, 1, 2, 2200, false}, Case{-7, 1, 0, 1, 2, 2200, false},
                        Case{10, 9, 1, 9, 10, 2200, false}, Case{10, 9, 0, 9, 10, 0, true},
                        Case{40, 12, 1, 9, 12, 2200, false}}) {
    SCOPED_TRACE("stored level " + std::to_string(c.stored));
    ShippedGame game(0, c.stored, 1);
    game.prefs->set_int("Levels Unlocked", c.unlocked);
    game.prefs->set_int("RatedByUser", c.rated);
    game.prefs->set_int("XP", 1000);
    game.engine.load_scene_now(2);
    game.engine.run_frames(3);
    Gameplay_Script_Handler& g = *Gameplay_Script_Handler::gsh;
    ASSERT_EQ(g.selectedLevel_Prefs, c.played);
    g.level_complete_dailoug();
    game.engine.run_frames(13);
    EXPECT_EQ(game.prefs->get_int("Levels Unlocked", 0), c.unlocked_after);
    EXPECT_EQ(game.prefs->get_int("XP", 0), 1000 + c.xp_gain);
    EXPECT_EQ(g.rate_us_dialoug->active_self(), c.prompt);
    EXPECT_EQ(g.level_complete_canvas->active_self(), !c.prompt);
  }
}

}  // namespace
}  // namespace nl::test
