#pragma once
// Daily rewards: one prize a calendar day (UTC, shifted by "DebugTime"
// hours), from config.json's "daily_prizes" cycle. Claiming on the day after
// the last claim gives the next prize of the cycle (after the last one the
// cycle starts again); a missed day starts it again from the first.
//
// Its bookkeeping in the preference store: "LastRewardTime" (string, the
// UTC time of the last claim, "YYYY-MM-DD HH:MM:SS"), "LastReward" (int,
// the cycle index claimed last), "DebugTime" (int, hours added to the clock
// by testers; never written here) and "MY_REWARD_KEY" (int, the sum of every
// claimed amount, saturating). A bookkeeping value that does not parse
// counts as "never claimed".
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/events.hpp"

namespace nl {

class Prefs;

struct RewardPrize {
  std::string unit;  // "Cash", "Car", "Level", ...
  std::int32_t amount = 0;
  std::string picture;  // an image sprite
};

/// config.json's "daily_prizes" (empty when there is none).
std::vector<RewardPrize> configured_daily_prizes();

class DailyRewards : public Behaviour {
 public:
  using Clock = std::chrono::system_clock;

  /// Raised with the cycle index of the prize just claimed.
  Event<std::int32_t> onClaimPrize;

  /// The prizes (the configured ones unless a test sets its own).
  std::vector<RewardPrize> prizes = configured_daily_prizes();
  /// The wall clock (tests set their own).
  std::function<Clock::time_point()> clock = [] { return Clock::now(); };

  /// Whether today's prize is still there to claim.
  bool available() const;
  /// The cycle index today's claim gives.
  std::int32_t next_index() const;
  /// Claims today's prize: bookkeeping written, "MY_REWARD_KEY" raised, the
  /// store forced to disk, then onClaimPrize. Does nothing once claimed today.
  void ClaimPrize();
  /// The prize at a cycle index (an empty one when out of range).
  RewardPrize GetPrize(std::int32_t day) const;

 private:
  std::optional<std::int64_t> last_claim_day() const;
  std::int64_t today() const;
};

}  // namespace nl
