/*
 * Reduces the stored claim time and the shifted clock to whole UTC day numbers and decides
 * everything by comparing the two. Equal days mean today's prize is gone, a difference of one
 * continues the cycle, and anything else starts it again. The bookkeeping is read from the
 * preference store on each call, so ClaimPrize must work out the index before it writes the new
 * time.
 */
#include "platform/services/daily_rewards.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <cstdio>
#include <ctime>
#include <limits>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/prefs.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/scene_data/reflect.hpp"

namespace nl {

namespace {
constexpr std::int64_t kSecondsPerDay = 86400;

// Adds in 64 bits, where two 32-bit values cannot overflow, then clamps: 2147483647 + 5 stays
// 2147483647.
std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
  std::int64_t s = static_cast<std::int64_t>(a) + b;
  if (s > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (s < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(s);
}

std::string utc_text(std::time_t t) {
  std::tm utc{};
  gmtime_r(&t, &utc);
  return fmt::format("{:%Y-%m-%d %H:%M:%S}", utc);
}

// "YYYY-MM-DD HH:MM:SS" back to seconds since the epoch (UTC).
std::optional<std::int64_t> parse_utc(const std::string& s) {
  std::tm tm{};
  int consumed = 0;
  // %n stores how many characters were read and is not counted in the 6. Comparing it with the
  // length refuses trailing text: with one extra character after the seconds, 19 is not 20.
  if (std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                  &tm.tm_min, &tm.tm_sec, &consumed) != 6 ||
      static_cast<std::size_t>(consumed) != s.size())
    return std::nullopt;
  if (tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 ||
      tm.tm_sec > 60)
    return std::nullopt;
  // std::tm counts years from 1900 and months from 0, so 2024-03 becomes 124 and 2. timegm reads
  // the fields as UTC, whatever the local zone.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  return static_cast<std::int64_t>(timegm(&tm));
}

// Rounds down where plain division rounds toward zero: -1 / 86400 gives -1, not 0, so a time
// before 1970 falls on its own day.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
}  // namespace

std::vector<RewardPrize> configured_daily_prizes() {
  std::vector<RewardPrize> out;
  const Content* content = current_content();
  if (!content) return out;
  auto it = content->config().find("daily_prizes");
  if (it == content->config().end() || !it->is_array()) return out;
  for (const auto& p : *it) {
    RewardPrize prize;
    prize.unit = p.value("unit", "");
    prize.amount = p.value("amount", 0);
    prize.picture = p.value("picture", "");
    out.push_back(std::move(prize));
  }
  return out;
}

// The shift is added before the division, so 23:30 with "DebugTime" 1 already counts as the next
// day.
std::int64_t DailyRewards::today() const {
  std::int64_t now = Clock::to_time_t(clock());
  now += static_cast<std::int64_t>(engine().prefs().get_int("DebugTime", 0)) * 3600;
  return floor_div(now, kSecondsPerDay);
}

std::optional<std::int64_t> DailyRewards::last_claim_day() const {
  Prefs& prefs = engine().prefs();
  if (!prefs.has_key("LastRewardTime")) return std::nullopt;
  std::string text = prefs.get_string("LastRewardTime", "");
  auto t = parse_utc(text);
  if (!t) {
    log::warnf("daily rewards: \"LastRewardTime\" \"{}\" is not a time; treated as never claimed", text);
    return std::nullopt;
  }
  return floor_div(*t, kSecondsPerDay);
}

bool DailyRewards::available() const {
  if (prizes.empty()) return false;
  auto last = last_claim_day();
  // A claim "in the future" (the clock went back) blocks nothing for good: only the same day counts.
  return !last || *last != today();
}

// With 3 prizes and yesterday's index 2, gives (2 + 1) % 3 = 0. A stored index outside the current
// list also restarts at 0.
std::int32_t DailyRewards::next_index() const {
  auto last = last_claim_day();
  const auto n = static_cast<std::int32_t>(prizes.size());
  if (n == 0 || !last || *last != today() - 1) return 0;
  std::int32_t prev = engine().prefs().get_int("LastReward", -1);
  if (prev < 0 || prev >= n) return 0;
  return (prev + 1) % n;
}

void DailyRewards::ClaimPrize() {
  if (!available()) return;
  const std::int32_t day = next_index();
  Prefs& prefs = engine().prefs();
  // Stored with the same shift that today() applies, since last_claim_day adds none when reading
  // it back.
  std::int64_t now = Clock::to_time_t(clock()) + static_cast<std::int64_t>(prefs.get_int("DebugTime", 0)) * 3600;
  prefs.batch([&] {
    prefs.set_string("LastRewardTime", utc_text(static_cast<std::time_t>(now)));
    prefs.set_int("LastReward", day);
    prefs.set_int("MY_REWARD_KEY", saturating_add(prefs.get_int("MY_REWARD_KEY", 0), prizes[day].amount));
  });
  prefs.save();
  // Emitted last, so handlers already see the claim recorded.
  onClaimPrize.emit(day);
}

RewardPrize DailyRewards::GetPrize(std::int32_t day) const {
  if (day < 0 || day >= static_cast<std::int32_t>(prizes.size())) return {};
  return prizes[static_cast<std::size_t>(day)];
}

NL_REGISTER_TYPE(DailyRewards) { t.op("ClaimPrize", &DailyRewards::ClaimPrize); }

}  // namespace nl
