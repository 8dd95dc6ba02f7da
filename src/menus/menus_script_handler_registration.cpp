// The menu handler's field and operation table: the scene's and the
// console's names for them.
#include "menus/menus_script_handler.hpp"
#include "platform/scene_data/reflect.hpp"

using H = Menus_Script_Handler;

// The strings are what scene data and the console use, so a C++ member can be renamed freely as
// long as its string stays the same. Registering a field does not mean its scene value survives:
// on_create overwrites leveload, and it reads the store variant flags and privacy lists, which
// must be in place by then. PlayLevel, settingsDialoug and changeQuality_Settings take an
// argument, so their callers have to supply one. The three routines are listed beside the plain
// operations. msh, the reward subscription and the fallback fill are left out, as they are
// run-time state of the handler.
NL_REGISTER_TYPE(Menus_Script_Handler) {
  // Screens and dialogs
  t.field("main_menu_screen", &H::main_menu_screen)
      .field("modeScreen", &H::modeScreen)
      .field("multiplayerCardLock", &H::multiplayerCardLock)
      .field("modeunlockDilague", &H::modeunlockDilague)
      .field("level_selection", &H::level_selection)
      .field("DifficultiScreen", &H::DifficultiScreen)
      .field("worldScreen", &H::worldScreen)
      .field("vehicleSelection", &H::vehicleSelection)
      .field("garage", &H::garage)
      .field("loadingScreenObject", &H::loadingScreenObject)
      .field("exit", &H::exit)
      .field("loadimage", &H::loadimage)
      .field("leveload", &H::leveload)
      .field("inLevelSelection", &H::inLevelSelection)
      .field("volumeSilder_ref", &H::volumeSilder_ref)
      .field("musicSilder_ref", &H::musicSilder_ref)
      // Level selection
      .field("playerPrefUnlockValue", &H::playerPrefUnlockValue)
      .field("level", &H::level)
      .field("levelParent", &H::levelParent)
      .field("ScrolViewInitPosX", &H::ScrolViewInitPosX)
      .field("rewardedAdsButton", &H::rewardedAdsButton)
      // Settings and links
      .field("settings_Dialoug", &H::settings_Dialoug)
      .field("lowButton", &H::lowButton)
      .field("mediumButton", &H::mediumButton)
      .field("highButton", &H::highButton)
      .field("rateusdialogue", &H::rateusdialogue)
      .field("privacyButton", &H::privacyButton)
      .field("storeVariantA", &H::storeVariantA)
      .field("storeVariantB", &H::storeVariantB)
      .field("storeVariantC", &H::storeVariantC)
      .field("storeVariantD", &H::storeVariantD)
      .field("storeVariantE", &H::storeVariantE)
      .field("privacyLinks", &H::privacyLinks)
      .field("privacyImages", &H::privacyImages)
      .field("currentPrivacyLink", &H::currentPrivacyLink)
      .field("XPText", &H::XPText)
      .field("XPText_garage", &H::XPText_garage)
      .field("xp", &H::xp);

  // Screen graph
  t.op("playButton", &H::playButton)
      .op("SinglePlayer_Mode", &H::SinglePlayer_Mode)
      .op("DataIatialize", &H::DataIatialize)
      .op("MultiPlayer_Mode", &H::MultiPlayer_Mode)
      .op("Easy_Opponent", &H::Easy_Opponent)
      .op("Normal_Opponent", &H::Normal_Opponent)
      .op("Expert_Opponent", &H::Expert_Opponent)
      .op("ForestSelect", &H::ForestSelect)
      .op("DesertSelect", &H::DesertSelect)
      .op("SnowSelect", &H::SnowSelect)
      .op("VehicleSelection", &H::VehicleSelection)
      .op("backButton", &H::backButton)
      .op("backlevelButton", &H::backlevelButton)
      .op("backforlevel", &H::backforlevel)
      .op("backmyself", &H::backmyself)
      .op("backads", &H::backads)
      .op("GamePlaySceneLoad", &H::GamePlaySceneLoad)
      .op("no", &H::no)
      .op("yes", &H::yes)
      .op("loadingScreen", &H::loadingScreen)
      .op("modeUnlockNotice", &H::modeUnlockNotice)
      .op("slidingSound", &H::slidingSound)
      // Level selection
      .op("levelCheck", &H::levelCheck)
      .op("level_selection_initaliztion", &H::level_selection_initaliztion)
      .op("PlayLevel", &H::PlayLevel)
      .op("showRewardedAd", &H::showRewardedAd)
      .op("RewardedVideoComplete", &H::RewardedVideoComplete)
      // Settings and links
      .op("settingsDialoug", &H::settingsDialoug)
      .op("changeQuality_Settings", &H::changeQuality_Settings)
      .op("RateUsDialgueActive", &H::RateUsDialgueActive)
      .op("rateUSButton", &H::rateUSButton)
      .op("not_now_rate", &H::not_now_rate)
      .op("dont_like_rate", &H::dont_like_rate)
      .op("privacyButton_Click", &H::privacyButton_Click)
      .op("moreAppsButton", &H::moreAppsButton)
      .op("moreAppsButton1", &H::moreAppsButton1)
      .op("UpdateXpUi", &H::UpdateXpUi);
}
