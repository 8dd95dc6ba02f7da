// Buying a vehicle with XP, the not-enough-XP notice, and the rewards the
// garage grants: XP for rewarded videos and the free vehicles.
#include <cstdint>

#include "menus/menu_common.hpp"
#include "menus/vehicle_selection.hpp"
#include "menus/xp_format.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

using menus::set_active;

namespace {

constexpr double kNoticeSeconds = 3.0;
constexpr std::int32_t kFreeVehicles = 3;

}  // namespace

void VehicleSelection::BuyButtonClicked() {
  menus::click();
  nl::Prefs& prefs = engine().prefs();
  if (carNo < 0 || static_cast<std::size_t>(carNo) >= xps.size()) {
    nl::log::warnf("VehicleSelection: no price for vehicle {}", carNo);
    return;
  }
  const std::int32_t price = xps[static_cast<std::size_t>(carNo)];
  const std::int32_t have = prefs.get_int("XP", 0);
  if (have < price) {
    start(NotEnoughCash());
    return;
  }
  // One transaction: the vehicle is never open without the XP paid, nor the
  // XP gone without the vehicle, whenever the program stops.
  prefs.batch([&] {
    prefs.set_int(unlock_key(carNo), 1);
    prefs.set_int("XP", menus::saturating_sub(have, price));
  });
  show_unlocked();
  if (XPText) XPText->text = " " + menus::grouped_xp(prefs.get_int("XP", 0));
}

nl::Routine VehicleSelection::NotEnoughCash() {
  set_active(notEnoughCash, true);
  co_await nl::seconds(kNoticeSeconds);
  set_active(notEnoughCash, false);
}

void VehicleSelection::RewardedVideoComplete() {
  nl::Prefs& prefs = engine().prefs();
  const std::int32_t total = menus::saturating_add(prefs.get_int("XP", 0), kRewardedVideoXp);
  if (XPText) XPText->text = "   " + menus::plain_xp(total);
  prefs.set_int("XP", total);
}

void VehicleSelection::onRewardedVideoAdShownEvent() {
  nl::Prefs& prefs = engine().prefs();
  const std::int32_t total = menus::saturating_add(prefs.get_int("XP", 0), kAdShownXp);
  prefs.set_int("XP", total);
  if (XPText) XPText->text = "   " + menus::grouped_xp(total);
}

void VehicleSelection::car_Rewawd() {
  nl::Prefs& prefs = engine().prefs();
  prefs.batch([&] {
    for (std::int32_t i = 0; i < kFreeVehicles; ++i) prefs.set_int(unlock_key(i), 1);
  });
  show_unlocked();
  prefs.set_int(unlock_key(carNo), 1);
}
