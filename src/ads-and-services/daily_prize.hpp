#pragma once
// The daily-prize hook: when the daily rewards report a claimed prize, the
// reward panel shows it and a "Cash" prize is added to "XP" (saturating).
#include <cstdint>

#include "platform/engine/component.hpp"
#include "platform/engine/events.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/object.hpp"
#include "platform/services/daily_rewards.hpp"
#include "platform/ui/ui.hpp"

class DailyPrize : public nl::Behaviour {
 public:
  nl::Ref<nl::DailyRewards> dailyRewards;
  nl::Ref<nl::SceneObject> rewardPanel;
  nl::Ref<nl::Image> rewardImage;
  nl::Ref<nl::Text> rewardText;

  void on_enable() override;
  void on_disable() override;

  /// The daily rewards' claim of the prize of `day`.
  void OnClaimPrize(std::int32_t day);
  /// The reward panel's close button.
  void CloseRewardPanel();

 private:
  nl::Subscription claimed_;
};
