/*
 * Checks that claiming a daily reward fills and opens the reward panel and credits XP for cash.
 * PrizeScene wires DailyRewards, the DailyPrize hook and the panel together; a test then claims
 * and reads the panel and the store.
 */
#include <memory>

#include <gtest/gtest.h>

#include "ads-and-services/daily_prize.hpp"
#include "platform/engine/engine.hpp"
#include "platform/store/sqlite_prefs.hpp"

namespace nl::test {
namespace {

struct PrizeScene {
  std::unique_ptr<SqlitePrefs> prefs = SqlitePrefs::open(":memory:");
  Engine engine;
  DailyRewards* rewards = nullptr;
  ::DailyPrize* hook = nullptr;
  SceneObject* panel = nullptr;

  explicit PrizeScene(RewardPrize prize) {
    engine.set_prefs(prefs.get());
    Engine::BuildScope scope(engine);
    SceneObject& o = engine.create_object("DailyRewards");
    rewards = &o.add_component<DailyRewards>();
    // A single prize, so the claim has just one possible outcome.
    rewards->prizes = {prize};
    panel = &engine.create_object("RewardPanel");
    panel->set_active(false);
    SceneObject& picture = engine.create_object("Picture", panel);
    SceneObject& label = engine.create_object("Label", panel);
    hook = &o.add_component<::DailyPrize>();
    hook->dailyRewards = rewards;
    hook->rewardPanel = panel;
    hook->rewardImage = &picture.add_component<Image>();
    hook->rewardText = &label.add_component<Text>();
  }
};

TEST(DailyPrize, ClaimShowsThePrizeAndOnlyCashRaisesXp) {
  struct Case {
    RewardPrize prize;
    std::int32_t xp_before, xp_after;
    const char* text;
  };
  // Cash is added to the stored XP, also from below zero: -250 plus 100 gives -150. Near the top
  // it stops at INT32_MAX instead of wrapping. Other prizes leave 40 at 40, and an amount of 0
  // drops the number from the text.
  const Case cases[] = {
      {{"Cash", 100, "cash"}, 0, 100, "You got 100 Cash!"},
      {{"Cash", 100, "cash"}, -250, -150, "You got 100 Cash!"},
      {{"Cash", 500, "cash"}, INT32_MAX - 1, INT32_MAX, "You got 500 Cash!"},
      {{"Car", 1, "car"}, 40, 40, "You got 1 Car!"},
      {{"Level", 2, "level"}, 40, 40, "You got 2 Level!"},
      {{"Gems", 5, "gems"}, 40, 40, "You got 5 Gems!"},
      {{"Cash", 0, "cash"}, 40, 40, "You got Cash!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PrizeScene s(c.prize);
    s.prefs->set_int("XP", c.xp_before);
    s.rewards->ClaimPrize();
    EXPECT_TRUE(s.panel->active_self());
    EXPECT_EQ(s.hook->rewardText->text, c.text);
    EXPECT_EQ(s.hook->rewardImage->sprite, c.prize.picture);
    EXPECT_EQ(s.prefs->get_int("XP", 0), c.xp_after);
  }
}

// The second claim in a row adds nothing, so XP stays at 100 and not 200. With the hook disabled,
// the claim neither credits XP nor opens the panel.
TEST(DailyPrize, OnceADayAndADisabledHookGrantsNothing) {
  {
    PrizeScene s({"Cash", 100, "cash"});
    s.rewards->ClaimPrize();
    s.rewards->ClaimPrize();
    EXPECT_EQ(s.prefs->get_int("XP", 0), 100);
  }
  {
    PrizeScene off({"Cash", 100, "cash"});
    off.hook->set_enabled(false);
    off.rewards->ClaimPrize();
    EXPECT_EQ(off.prefs->get_int("XP", 0), 0);
    EXPECT_FALSE(off.panel->active_self());
  }
}

}  // namespace
}  // namespace nl::test
