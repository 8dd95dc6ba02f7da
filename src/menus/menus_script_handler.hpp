#pragma once
// The menu scene's controller, registered in `msh`. Its operations are split
// by concern over several files:
//   menu_flow.cpp         start-up, the screen graph, the loading bar, the back key
//   level_selection.cpp   the level list, locks, scroll position, the rewarded unlock
//   menu_settings.cpp     quality, the rating dialog, privacy variants, links, the XP grant
//   menus_script_handler_registration.cpp  the field and operation table
//
// Field names are the scene's (and the console's) names for them, quirks
// included. The scene sets the references; the handler shares its object
// with the VehicleSelection screen and hands control to it and back.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/events.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/routine.hpp"
#include "platform/ui/ui.hpp"

class SoundManager_Script;

class Menus_Script_Handler : public nl::Behaviour {
 public:
  /// The handler of the menu scene, registered by the first one created.
  static nl::Ref<Menus_Script_Handler> msh;
  /// Units the level list is scrolled left for each unlocked level beyond the first.
  static constexpr float kLevelCardSpacing = 300.0f;
  /// Fill of the loading bar per second of game time.
  static constexpr float kLoadingFillPerSecond = 0.05f;

  // Screens and dialogs -------------------------------------------------------
  nl::Ref<nl::SceneObject> main_menu_screen, modeScreen, multiplayerCardLock, modeunlockDilague, level_selection,
      DifficultiScreen, worldScreen, vehicleSelection, garage, loadingScreenObject, exit;
  /// Its fill amount is the loading bar.
  nl::Ref<nl::Image> loadimage;
  /// True while no gameplay load is in progress.
  bool leveload = true;
  /// While true the back key is ignored.
  bool inLevelSelection = false;
  nl::Ref<nl::Slider> volumeSilder_ref, musicSilder_ref;

  // Level selection ---------------------------------------------------------------
  /// The unlock count as last read, limited to the number of levels.
  std::int32_t playerPrefUnlockValue = 0;
  /// The level cards, child i of levelParent for level i + 1; each card's first child is its lock.
  std::vector<nl::Ref<nl::SceneObject>> level;
  nl::Ref<nl::SceneObject> levelParent;
  float ScrolViewInitPosX = 0;
  nl::Ref<nl::SceneObject> rewardedAdsButton;

  // Settings and links -----------------------------------------------------------------
  nl::Ref<nl::SceneObject> settings_Dialoug;
  /// The first child of each quality button is its selection marker.
  nl::Ref<nl::SceneObject> lowButton, mediumButton, highButton;
  nl::Ref<nl::SceneObject> rateusdialogue;
  /// Carries the UI image that shows the store variant's privacy picture.
  nl::Ref<nl::SceneObject> privacyButton;
  /// The build's store variant: the first one set counts.
  bool storeVariantA = false, storeVariantB = false, storeVariantC = false, storeVariantD = false,
       storeVariantE = false;
  /// Per store variant (A = 0 … E = 4); empty in the scene means "as configured".
  std::vector<std::string> privacyLinks;
  std::vector<std::string> privacyImages;
  /// Empty in the scene means the configured default privacy page.
  std::string currentPrivacyLink;
  nl::Ref<nl::Text> XPText, XPText_garage;
  /// The XP total after the last grant here.
  std::int32_t xp = 0;

  // Engine hooks -------------------------------------------------------------------------
  void on_create() override;
  void on_enable() override;
  void on_disable() override;
  void on_start() override;
  void on_frame() override;    // the loading bar
  void after_frame() override; // the back key

  // Screen graph (menu_flow.cpp) ------------------------------------------------------------
  void playButton();
  void SinglePlayer_Mode();
  void DataIatialize();
  void MultiPlayer_Mode();
  void Easy_Opponent();
  void Normal_Opponent();
  void Expert_Opponent();
  void ForestSelect();
  void DesertSelect();
  void SnowSelect();
  void VehicleSelection();
  void backButton();
  void backlevelButton();
  void backforlevel();
  void backmyself();
  void backads();
  void GamePlaySceneLoad();
  void no();
  void yes();
  /// Shows the loading screen for the first second of the menu.
  nl::Routine loadingScreen();
  /// The race-locked notice, for two seconds.
  nl::Routine modeUnlockNotice();
  /// The sliding sound, one second after a panel slides in.
  nl::Routine slidingSound();

  // Level selection (level_selection.cpp) --------------------------------------------------------
  void levelCheck();
  void level_selection_initaliztion();
  void PlayLevel(std::int32_t levelNumber);
  void showRewardedAd();
  void RewardedVideoComplete();

  // Settings and links (menu_settings.cpp) -------------------------------------------------------------
  void settingsDialoug(bool temp);
  void changeQuality_Settings(std::int32_t temp);
  void RateUsDialgueActive();
  void rateUSButton();
  void not_now_rate();
  void dont_like_rate();
  void privacyButton_Click();
  void moreAppsButton();
  void moreAppsButton1();
  void UpdateXpUi();

 private:
  void environment_choice(std::int32_t season);
  /// Opens the level selection: shared by SinglePlayer_Mode and DataIatialize.
  void scroll_level_list();
  void build_level_list();
  void apply_store_variant();
  /// Points the volume sliders' change actions at the live sound manager.
  void aim_sliders_at(SoundManager_Script& live);
  std::int32_t level_count() const { return static_cast<std::int32_t>(level.size()); }

  nl::Subscription reward_subscription_;
  /// The bar's fill when the scene gives no loadimage, so a load still completes.
  float fallback_fill_ = 0;
};
