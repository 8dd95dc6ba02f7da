/*
 * While enabled, listens for claimed days, looks up the day's prize, fills the reward panel and
 * adds cash to the stored "XP". Every scene reference is optional and is tested before use.
 */
#include "ads-and-services/daily_prize.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "audio/sound_manager_script.hpp"
#include "platform/engine/engine.hpp"
#include "platform/scene_data/reflect.hpp"

void DailyPrize::on_enable() {
  if (!dailyRewards) return;
  nl::Ref<DailyPrize> self(this);
  claimed_ = dailyRewards->onClaimPrize.subscribe([self](std::int32_t day) {
    if (self) self->OnClaimPrize(day);
  });
}

// Dropping the subscription means claims made while disabled are not handled here.
void DailyPrize::on_disable() { claimed_.reset(); }

void DailyPrize::OnClaimPrize(std::int32_t day) {
  if (rewardPanel) rewardPanel->set_active(true);
  nl::RewardPrize prize = dailyRewards ? dailyRewards->GetPrize(day) : nl::RewardPrize{};
  if (rewardImage) rewardImage->sprite = prize.picture;
  // An amount of 250 with unit "Cash" reads "You got 250 Cash!"; an amount of 0 with unit "Car"
  // reads "You got Car!".
  if (rewardText)
    rewardText->text = prize.amount >= 1 ? fmt::format("You got {0} {1}!", prize.amount, prize.unit)
                                         : fmt::format("You got {0}!", prize.unit);
  if (prize.unit == "Cash") {
    nl::Prefs& prefs = engine().prefs();
    // Added in 64 bits so the sum cannot wrap before the clamp: 2147483600 plus 100 gives
    // 2147483700, stored as 2147483647.
    std::int64_t xp = static_cast<std::int64_t>(prefs.get_int("XP", 0)) + prize.amount;
    xp = std::clamp<std::int64_t>(xp, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    prefs.set_int("XP", static_cast<std::int32_t>(xp));
  }
  // "Car", "Level" and any other unit grant nothing.
}

void DailyPrize::CloseRewardPanel() {
  if (auto* sm = SoundManager_Script::_instance.get()) sm->buttonClickSound();
  if (rewardPanel) rewardPanel->set_active(false);
}

NL_REGISTER_TYPE(DailyPrize) {
  t.field("dailyRewards", &DailyPrize::dailyRewards)
      .field("rewardPanel", &DailyPrize::rewardPanel)
      .field("rewardImage", &DailyPrize::rewardImage)
      .field("rewardText", &DailyPrize::rewardText)
      .op("OnClaimPrize", &DailyPrize::OnClaimPrize)
      .op("CloseRewardPanel", &DailyPrize::CloseRewardPanel);
}
