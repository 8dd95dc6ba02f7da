// The garage's life cycle, browsing with the arrows, the stat bars, the
// preview swap, and the ways out: select (to the level) and back.
#include "menus/vehicle_selection.hpp"

#include <algorithm>
#include <cmath>

#include "audio/sound_manager_script.hpp"
#include "menus/menu_ads.hpp"
#include "menus/menu_common.hpp"
#include "menus/menus_script_handler.hpp"
#include "menus/states_handler.hpp"
#include "menus/xp_format.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/scene_data/reflect.hpp"
#include "saved-state/game_constant.hpp"

using menus::set_active;

namespace {

constexpr double kPreviewSwapDelay = 0.1;
constexpr float kPreviewYaw = -140.0f;
constexpr int kBarSteps = 10;
/// A bar this close to its target stops (it is not snapped onto it).
constexpr float kBarCloseEnough = 0.025f;
constexpr double kPresentationSeconds = 3.0;
constexpr double kAfterPresentationSeconds = 1.0;

// Gives null for an index outside the list, so callers test the pointer instead of the range. The
// sign is checked before the cast, which would turn -1 into a huge index.
template <class T>
const T* at(const std::vector<T>& v, std::int32_t i) {
  return i >= 0 && static_cast<std::size_t>(i) < v.size() ? &v[static_cast<std::size_t>(i)] : nullptr;
}

}  // namespace

// Keys count from 1: index 0 gives "unLockCar1". Widening to 64 bits first keeps the addition from
// overflowing at the largest 32-bit index.
std::string VehicleSelection::unlock_key(std::int32_t index) {
  return "unLockCar" + std::to_string(static_cast<std::int64_t>(index) + 1);
}

// May return null, so each caller checks the result before using it.
Menus_Script_Handler* VehicleSelection::menu_handler() const {
  auto* h = get_component<Menus_Script_Handler>();
  if (!h) nl::log::warn("VehicleSelection: no Menus_Script_Handler on the same object");
  return h;
}

void VehicleSelection::on_create() {
  menus::ads::request_default_banner();
  carNo = 0;
  // Must precede CheckCar, which reads this key; otherwise a new player would see the first
  // vehicle as locked.
  engine().prefs().set_int(unlock_key(0), 1);
  CheckCar(0);
}

void VehicleSelection::on_enable() {
  // Read afresh on each enable, because the menu can grant XP while the garage is disabled.
  if (XPText) XPText->text = "   " + menus::grouped_xp(engine().prefs().get_int("XP", 0));
  reward_subscription_ = menus::ads::on_rewarded_video_complete(*this, [this] { RewardedVideoComplete(); });
}

void VehicleSelection::on_disable() { reward_subscription_.reset(); }

void VehicleSelection::show_unlocked() {
  set_active(Lockeddialoge, false);
  set_active(selectButton, true);
}

// The parameter hides the member of the same name, so a call with another index displays that
// vehicle without changing the selection.
void VehicleSelection::CheckCar(std::int32_t carNo) {
  // Only a stored 1 counts as unlocked; a missing key reads as 0 and shows the lock.
  if (engine().prefs().get_int(unlock_key(carNo), 0) == 1) {
    show_unlocked();
    // Vehicles 0 to 2 show the first vehicle's price; the others leave the label.
    if (carNo >= 0 && carNo <= 2 && buyText && !xps.empty()) buyText->text = menus::plain_xp(xps[0]);
  } else {
    if (const auto* price = at(xps, carNo); price && buyText) buyText->text = menus::grouped_xp(*price);
    set_active(Lockeddialoge, true);
    set_active(selectButton, false);
  }

  // An index past the list and an empty entry both end up as null stats, in which case the bars
  // keep their present fill.
  const auto* holder = at(states, carNo);
  const StatesHandler* stats = holder && *holder ? (*holder)->get_component<StatesHandler>() : nullptr;
  if (stats) {
    // Each bar gets its own routine, so the four move side by side over the following frames.
    start(FillToAmount(Acceleration, stats->accelaration));
    start(FillToAmount(Speed, stats->speed));
    start(FillToAmount(Strength, stats->sterngth));
    start(FillToAmount(Handling, stats->handling));
  } else {
    nl::log::warnf("VehicleSelection: no StatesHandler for vehicle {}", carNo);
  }

  if (const auto* name = at(busNames, carNo); name && currentBus_name) currentBus_name->text = *name;
  // Hides the arrow that would lead past either end of the range.
  set_active(right, carNo != kLastCar);
  set_active(left, carNo != 0);
}

nl::Routine VehicleSelection::FillToAmount(nl::Ref<nl::Image> img, float desiredVal) {
  if (!img) co_return;
  // Scene data: a stat outside 0..1 (or not a number) would never be reached.
  desiredVal = std::isfinite(desiredVal) ? std::clamp(desiredVal, 0.0f, 1.0f) : 0.0f;
  const float start_value = std::isfinite(img->fill_amount) ? img->fill_amount : 0.0f;
  const bool rising = desiredVal > start_value;
  // The distance is split into ten equal steps, one per frame. From 0 to 1 the step is 0.1 and all
  // ten are taken; from 0 to 0.2 it is 0.02, and the bar stops after nine at about 0.18, already
  // within 0.025. If start and target are equal the step is 0 and the first check ends the
  // routine.
  const float step = std::abs(desiredVal - start_value) / kBarSteps;
  float running = start_value;
  for (;;) {
    // Checked again on each pass, because the image may have gone during the wait for the next
    // frame.
    if (!img) co_return;
    running += rising ? step : -step;
    img->fill_amount = running;
    const bool done = desiredVal >= start_value ? desiredVal - img->fill_amount < kBarCloseEnough
                                                : img->fill_amount - desiredVal < kBarCloseEnough;
    if (done) co_return;
    co_await nl::next_frame();
  }
}

void VehicleSelection::OnNextButton() {
  // Stops at the last vehicle instead of wrapping round; the display and preview are still
  // refreshed.
  if (carNo < kLastCar) ++carNo;
  CheckCar(carNo);
  start(wait());
}

void VehicleSelection::OnBackButton() {
  if (carNo > 0) --carNo;
  CheckCar(carNo);
  start(wait());
}

nl::Routine VehicleSelection::wait() {
  menus::sliding_sound();
  co_await nl::seconds(kPreviewSwapDelay);
  // Hides every preview, not just the previous one, since several presses may have moved the index
  // during the delay.
  for (auto& car : cars) set_active(car, false);
  // The index as it is now: quick presses show the last vehicle reached.
  if (const auto* car = at(cars, carNo); car && *car) {
    (*car)->transform.set_local_euler_degrees({0.0f, kPreviewYaw, 0.0f});
    (*car)->set_active(true);
  }
}

void VehicleSelection::SelectButton() {
  menus::click();
  Menus_Script_Handler* handler = menu_handler();
  // The handler has to be enabled before the load, because its on_frame is what fills the loading
  // bar and changes the scene.
  if (handler) handler->set_enabled(true);
  GameConstant::vehicle_no = carNo;
  // Stored mode 0 goes straight to loading; any other mode shows the character screen first.
  if (engine().prefs().get_int(GameConstant::ModePref, 0) != 0)
    start(SelectCharacter_Delay());
  else if (handler)
    handler->GamePlaySceneLoad();
}

// Loading begins four seconds after the choice: three with the presentation sound and one after it
// stops. The handler and sound manager are looked up again after the waits instead of being held
// across them.
nl::Routine VehicleSelection::SelectCharacter_Delay() {
  set_active(characterSelectScreen, true);
  if (Menus_Script_Handler* handler = menu_handler()) {
    set_active(handler->vehicleSelection, false);
    set_active(handler->garage, false);
  }
  if (auto* sm = SoundManager_Script::_instance.get()) sm->CharacterSelectSound();
  co_await nl::seconds(kPresentationSeconds);
  if (auto* sm = SoundManager_Script::_instance.get()) sm->CharacterSelectSoundStop();
  co_await nl::seconds(kAfterPresentationSeconds);
  if (Menus_Script_Handler* handler = menu_handler()) handler->GamePlaySceneLoad();
}

// Switches screens only. back() switches the components, and BackToMenu does both.
void VehicleSelection::BackButton() {
  menus::click();
  set_active(main_menu_screen, true);
  set_active(truckselection, false);
  set_active(garage, false);
}

// The reverse of the handover in the menu handler's VehicleSelection(): the menu hooks resume, and
// disabling the garage drops its reward subscription.
void VehicleSelection::back() {
  if (Menus_Script_Handler* handler = menu_handler()) handler->set_enabled(true);
  set_enabled(false);
}

void VehicleSelection::BackToMenu() {
  BackButton();
  back();
}

// The strings are the names by which scene data reaches these members. CheckCar needs an index
// from its caller, while wait, SelectCharacter_Delay and NotEnoughCash are routines that go on
// after the call. The buying and reward operations are defined in vehicle_purchase.cpp.
NL_REGISTER_TYPE(VehicleSelection) {
  t.field("left", &VehicleSelection::left)
      .field("right", &VehicleSelection::right)
      .field("cars", &VehicleSelection::cars)
      .field("main_menu_screen", &VehicleSelection::main_menu_screen)
      .field("truckselection", &VehicleSelection::truckselection)
      .field("characterSelectScreen", &VehicleSelection::characterSelectScreen)
      .field("garage", &VehicleSelection::garage)
      .field("XPText", &VehicleSelection::XPText)
      .field("Lockeddialoge", &VehicleSelection::Lockeddialoge)
      .field("selectButton", &VehicleSelection::selectButton)
      .field("carNo", &VehicleSelection::carNo)
      .field("xps", &VehicleSelection::xps)
      .field("states", &VehicleSelection::states)
      .field("buyText", &VehicleSelection::buyText)
      .field("notEnoughCash", &VehicleSelection::notEnoughCash)
      .field("busNames", &VehicleSelection::busNames)
      .field("currentBus_name", &VehicleSelection::currentBus_name)
      .field("Strength", &VehicleSelection::Strength)
      .field("Speed", &VehicleSelection::Speed)
      .field("Handling", &VehicleSelection::Handling)
      .field("Acceleration", &VehicleSelection::Acceleration)
      .op("OnNextButton", &VehicleSelection::OnNextButton)
      .op("OnBackButton", &VehicleSelection::OnBackButton)
      .op("BuyButtonClicked", &VehicleSelection::BuyButtonClicked)
      .op("SelectButton", &VehicleSelection::SelectButton)
      .op("BackButton", &VehicleSelection::BackButton)
      .op("back", &VehicleSelection::back)
      .op("BackToMenu", &VehicleSelection::BackToMenu)
      .op("onRewardedVideoAdShownEvent", &VehicleSelection::onRewardedVideoAdShownEvent)
      .op("car_Rewawd", &VehicleSelection::car_Rewawd)
      .op("CheckCar", &VehicleSelection::CheckCar)
      .op("RewardedVideoComplete", &VehicleSelection::RewardedVideoComplete)
      .op("wait", &VehicleSelection::wait)
      .op("SelectCharacter_Delay", &VehicleSelection::SelectCharacter_Delay)
      .op("NotEnoughCash", &VehicleSelection::NotEnoughCash);
}
