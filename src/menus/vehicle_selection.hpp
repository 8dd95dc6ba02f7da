#pragma once
// The vehicle garage: browse six vehicles, see their stats, buy them with XP
// and pick one to drive. It shares its object with Menus_Script_Handler; the
// two hand control to each other by enabling one and disabling the other.
//   vehicle_selection.cpp  life cycle, browsing, stat bars, select and back
//   vehicle_purchase.cpp   buying, the not-enough notice, the XP and vehicle rewards
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/events.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/routine.hpp"
#include "platform/ui/ui.hpp"

class Menus_Script_Handler;

class VehicleSelection : public nl::Behaviour {
 public:
  /// The last vehicle index: the right arrow hides here.
  static constexpr std::int32_t kLastCar = 5;
  static constexpr std::int32_t kRewardedVideoXp = 500;
  static constexpr std::int32_t kAdShownXp = 200;

  nl::Ref<nl::SceneObject> left, right;
  /// The 3D preview of each vehicle; exactly one is active.
  std::vector<nl::Ref<nl::SceneObject>> cars;
  nl::Ref<nl::SceneObject> main_menu_screen, truckselection, characterSelectScreen, garage;
  nl::Ref<nl::Text> XPText;
  /// The lock panel (price and buy button), shown only for a locked vehicle.
  nl::Ref<nl::SceneObject> Lockeddialoge;
  nl::Ref<nl::SceneObject> selectButton;
  /// The vehicle on show, 0 to 5.
  std::int32_t carNo = 0;
  /// Price in XP of each vehicle.
  std::vector<std::int32_t> xps;
  /// The object carrying each vehicle's StatesHandler.
  std::vector<nl::Ref<nl::SceneObject>> states;
  nl::Ref<nl::Text> buyText;
  nl::Ref<nl::SceneObject> notEnoughCash;
  std::vector<std::string> busNames;
  nl::Ref<nl::Text> currentBus_name;
  nl::Ref<nl::Image> Strength, Speed, Handling, Acceleration;

  void on_create() override;
  void on_enable() override;
  void on_disable() override;

  // Controls
  void OnNextButton();
  void OnBackButton();
  void BuyButtonClicked();
  void SelectButton();
  void BackButton();
  void back();
  /// The garage's back control: BackButton, then back. A control calls one
  /// operation, and leaving the garage needs both.
  void BackToMenu();
  void onRewardedVideoAdShownEvent();
  void car_Rewawd();

  /// Shows vehicle `carNo`: lock state, price, stat bars, name, arrows.
  void CheckCar(std::int32_t carNo);
  /// Moves one bar's fill towards `desiredVal` in at most ten equal steps, one per frame.
  nl::Routine FillToAmount(nl::Ref<nl::Image> img, float desiredVal);
  /// The ad service's rewarded-video-completed handler, subscribed while enabled.
  void RewardedVideoComplete();
  /// The preview swap, a tenth of a second after an arrow.
  nl::Routine wait();
  /// The race mode's four-second presentation before the level loads.
  nl::Routine SelectCharacter_Delay();
  /// Shows the not-enough-XP notice for three seconds.
  nl::Routine NotEnoughCash();

  /// The saved unlock flag of vehicle index i: "unLockCar1" for index 0.
  static std::string unlock_key(std::int32_t index);

 private:
  Menus_Script_Handler* menu_handler() const;
  void show_unlocked();

  nl::Subscription reward_subscription_;
};
