/*
 * Drives DailyRewards with a hand-set clock and an in-memory preference store, and checks which
 * prize each claim gives and what is saved. Rewards wires the store, an engine and the component
 * together and collects the claimed indexes through the onClaimPrize event. A test moves now or
 * edits the saved keys, calls ClaimPrize and compares the result; the state carries over from one
 * claim to the next.
 */
#include <ctime>
#include <memory>

#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "platform/services/daily_rewards.hpp"
#include "platform/store/sqlite_prefs.hpp"

namespace nl::test {
namespace {

// timegm reads the fields as UTC, so the machine's time zone does not shift the day. Months count
// from 0, so 11 is December.
DailyRewards::Clock::time_point day_at(int mday, int hour) {
  std::tm tm{};
  tm.tm_year = 2026 - 1900;
  tm.tm_mon = 11;
  tm.tm_mday = mday;
  tm.tm_hour = hour;
  return DailyRewards::Clock::from_time_t(timegm(&tm));
}

// Members are destroyed from the last to the first: the subscription ends before claimed goes, and
// the engine with its component goes before the prefs it uses. The callbacks hold this, so the
// object must stay where it was built.
struct Rewards {
  std::unique_ptr<SqlitePrefs> prefs = SqlitePrefs::open(":memory:");
  Engine engine;
  DailyRewards* rewards = nullptr;
  DailyRewards::Clock::time_point now = day_at(10, 9);
  std::vector<int> claimed;
  Subscription sub;

  Rewards() {
    engine.set_prefs(prefs.get());
    rewards = &engine.create_object("Daily").add_component<DailyRewards>();
    rewards->prizes = {{"Cash", 100, "cash"}, {"Car", 1, "car"}, {"Cash", 300, "cash"}};
    rewards->clock = [this] { return now; };
    sub = rewards->onClaimPrize.subscribe([this](int d) { claimed.push_back(d); });
  }
};

TEST(DailyRewards, OneClaimPerCalendarDayCyclingOnConsecutiveDays) {
  Rewards r;
  struct Step {
    int mday, hour;
    std::vector<int> claimed_after;
  };
  const Step steps[] = {
      {10, 9, {0}},         {10, 23, {0}},           // same day again: nothing
      {11, 0, {0, 1}},      {12, 12, {0, 1, 2}},     // next days: next prizes
      {13, 8, {0, 1, 2, 0}},                          // after the last: the first again
      {15, 8, {0, 1, 2, 0, 0}},                       // a missed day starts again
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "day " << s.mday << " " << s.hour << "h");
    r.now = day_at(s.mday, s.hour);
    r.rewards->ClaimPrize();
    EXPECT_EQ(r.claimed, s.claimed_after);
    EXPECT_FALSE(r.rewards->available());
  }
  // The claims were prizes 0, 1, 2, 0, 0, and the amounts of both prize kinds are added under one
  // key: 602 in all.
  EXPECT_EQ(r.prefs->get_int("MY_REWARD_KEY", 0), 100 + 1 + 300 + 100 + 100);
  EXPECT_EQ(r.prefs->get_string("LastRewardTime", ""), "2026-12-15 08:00:00");
  EXPECT_EQ(r.prefs->get_int("LastReward", -1), 0);
}

TEST(DailyRewards, DebugTimeShiftsTheDayAndBadBookkeepingCountsAsNeverClaimed) {
  Rewards r;
  r.rewards->ClaimPrize();
  // DebugTime is in hours: 24 moves day 10, 9h to day 11, 9h, the day after the claim, so index 1
  // is next.
  r.prefs->set_int("DebugTime", 24);
  EXPECT_TRUE(r.rewards->available()) << "a tester's shift of a day opens the next prize";
  EXPECT_EQ(r.rewards->next_index(), 1);

  r.prefs->set_int("DebugTime", 0);
  // Text that does not parse as a time also drops the saved index, so the cycle starts again at
  // prize 0.
  r.prefs->set_string("LastRewardTime", "yesterday-ish");
  EXPECT_TRUE(r.rewards->available());
  EXPECT_EQ(r.rewards->next_index(), 0);

  // Prize 0 adds 100 where only 10 is left below the limit, so a plain sum would overflow.
  r.prefs->set_int("MY_REWARD_KEY", INT32_MAX - 10);
  r.rewards->ClaimPrize();
  EXPECT_EQ(r.prefs->get_int("MY_REWARD_KEY", 0), INT32_MAX) << "the sum saturates";
}

TEST(DailyRewards, NoPrizesNothingToClaim) {
  Rewards r;
  r.rewards->prizes.clear();
  r.rewards->ClaimPrize();
  EXPECT_TRUE(r.claimed.empty());
  EXPECT_FALSE(r.prefs->has_key("LastRewardTime"));
}

}  // namespace
}  // namespace nl::test
