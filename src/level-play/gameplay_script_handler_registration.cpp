// The gameplay controller's fields and operations by name, for scene files
// and the console.
#include "level-objects/level_view_model_handler.hpp"
#include "level-objects/star_fx_controller.hpp"
#include "level-play/gameplay_script_handler.hpp"
#include "platform/scene_data/reflect.hpp"
#include "platform/traffic/traffic_spawner.hpp"

using G = Gameplay_Script_Handler;

// Ties each name string to a member pointer of the controller, fields first and then operations,
// grouped by the part of the game they serve. The strings are the keys that scene files and the
// console use, so a member can be renamed in C++ while its string stays, but a changed string
// loses the data and calls that still use the old one. Odd spellings such as objective_dailoug are
// therefore part of the interface. Internal helpers such as nearest_level, level_timer and xp_step
// have no entry here and can change freely without touching scene data.
NL_REGISTER_TYPE(Gameplay_Script_Handler) {
  // Level and vehicle
  t.field("totalLevels_Parent", &G::totalLevels_Parent)
      .field("totalLevels", &G::totalLevels)
      .field("selectedLevel_Prefs", &G::selectedLevel_Prefs)
      .field("timeAllow", &G::timeAllow)
      .field("VehicleNo", &G::VehicleNo)
      .field("Player", &G::Player)
      .field("trafficSpawner", &G::trafficSpawner);
  // Play screen
  t.field("loadingScreenObject", &G::loadingScreenObject)
      .field("countDown", &G::countDown)
      .field("engineButton", &G::engineButton)
      .field("gp_1", &G::gp_1)
      .field("gp_2", &G::gp_2)
      .field("gp_3", &G::gp_3)
      .field("timeBar", &G::timeBar)
      .field("player_DistanceFiller", &G::player_DistanceFiller)
      .field("enemy_DistanceFiller", &G::enemy_DistanceFiller)
      .field("healthFiller", &G::healthFiller)
      .field("objective_dailoug", &G::objective_dailoug)
      .field("objectives", &G::objectives)
      .field("showingPrimaryObjectives", &G::showingPrimaryObjectives)
      .field("driveControls", &G::driveControls)
      .field("DriveCanvas", &G::DriveCanvas)
      .field("steeringButton", &G::steeringButton)
      .field("tiltButton", &G::tiltButton)
      .field("arrowButton", &G::arrowButton)
      .field("driveCamera", &G::driveCamera);
  // Environments
  t.field("forestSkybox", &G::forestSkybox)
      .field("desertSkybox", &G::desertSkybox)
      .field("snowSkybox", &G::snowSkybox)
      .field("forestlight", &G::forestlight)
      .field("desertlight", &G::desertlight)
      .field("snowlight", &G::snowlight)
      .field("fogcolor_forest", &G::fogcolor_forest)
      .field("fogcolor_desert", &G::fogcolor_desert)
      .field("fogcolor_snow", &G::fogcolor_snow);
  // Outcome
  t.field("level_complete_or_fail_event", &G::level_complete_or_fail_event)
      .field("level_complete_test", &G::level_complete_test)
      .field("level_fail_test", &G::level_fail_test)
      .field("rank_first", &G::rank_first)
      .field("beat_player", &G::beat_player)
      .field("secondposToFail", &G::secondposToFail)
      .field("timeoverToFail", &G::timeoverToFail)
      .field("hit_hurdle", &G::hit_hurdle)
      .field("isRewardedVideo_hit", &G::isRewardedVideo_hit)
      .field("isRewardedVideo_timeover", &G::isRewardedVideo_timeover)
      .field("xp", &G::xp)
      .field("stars", &G::stars)
      .field("Xptext", &G::Xptext)
      .field("level_fail", &G::level_fail)
      .field("hitReason", &G::hitReason)
      .field("timeoverReason", &G::timeoverReason)
      .field("secondReason", &G::secondReason)
      .field("level_complete_canvas", &G::level_complete_canvas)
      .field("primary_Canvas", &G::primary_Canvas)
      .field("rank_first_image", &G::rank_first_image)
      .field("rank_second_image", &G::rank_second_image)
      .field("rate_us_dialoug", &G::rate_us_dialoug)
      .field("watchVideo_reward_doublexp", &G::watchVideo_reward_doublexp)
      .field("pause_dailoug", &G::pause_dailoug);
  // Rewarded continue (rewardBasedVideo is the ad network's object, not scene data)
  t.field("RewardedVideoDialogue_timeover", &G::RewardedVideoDialogue_timeover)
      .field("timerFiller_sprite", &G::timerFiller_sprite)
      .field("isDamage_Reward", &G::isDamage_Reward)
      .field("isTime_Reward", &G::isTime_Reward)
      .field("idDoubleXP_Reward", &G::idDoubleXP_Reward);
  // Nitro boost
  t.field("nosfilling", &G::nosfilling)
      .field("isNosActive", &G::isNosActive)
      .field("blurImage", &G::blurImage)
      .field("slowMoButton", &G::slowMoButton);

  // Start-up and environment
  t.op("loadNextLevel", &G::loadNextLevel)
      .op("loadScreenDisplay", &G::loadScreenDisplay)
      .op("counting", &G::counting)
      .op("disable_game_play_buttons_on_start", &G::disable_game_play_buttons_on_start)
      .op("StartEngine", &G::StartEngine)
      .op("ForestScene", &G::ForestScene)
      .op("DesertScene", &G::DesertScene)
      .op("SnowScene", &G::SnowScene)
      .op("showPrimaryObjectives", &G::showPrimaryObjectives)
      .op("initializeObjective_Text", &G::initializeObjective_Text)
      .op("showSecondaryObjectives", &G::showSecondaryObjectives)
      .op("initializeObjective_Text_2", &G::initializeObjective_Text_2)
      .op("Ok_dailoug_pressed", &G::Ok_dailoug_pressed)
      .op("returnCurrentLevelViewModel", &G::returnCurrentLevelViewModel)
      .op("hide_all_game_play_buttons", &G::hide_all_game_play_buttons)
      .op("show_all_game_play_buttons", &G::show_all_game_play_buttons)
      .op("DriveControlsActive", &G::DriveControlsActive)
      .op("DriveControlsDeActive", &G::DriveControlsDeActive);
  // Outcome, stars and XP
  t.op("level_complete_dailoug", &G::level_complete_dailoug)
      .op("level_complete_dailoug_Multiple", &G::level_complete_dailoug_Multiple)
      .op("level_fail_dailoug", &G::level_fail_dailoug)
      .op("StarsCalculation", &G::StarsCalculation)
      .op("XpCalculate", &G::XpCalculate)
      .op("XpCalculateAnim", &G::XpCalculateAnim)
      .op("delayedTimeScaler_CompleteFail", &G::delayedTimeScaler_CompleteFail)
      .op("next_button_pressed", &G::next_button_pressed)
      .op("rateUSButton", &G::rateUSButton)
      .op("not_now_rate", &G::not_now_rate)
      .op("dont_like_rate", &G::dont_like_rate);
  // In-level controls, pause and exits
  t.op("pause_game_play", &G::pause_game_play)
      .op("resume_game_play", &G::resume_game_play)
      .op("restart_game_play", &G::restart_game_play)
      .op("home", &G::home)
      .op("ArrowsControlsActive", &G::ArrowsControlsActive)
      .op("TiltControlsActive", &G::TiltControlsActive)
      .op("SteeringControlsActive", &G::SteeringControlsActive)
      .op("ChangeCameraButton", &G::ChangeCameraButton)
      .op("ResetCarButton", &G::ResetCarButton)
      .op("promoGame1", &G::promoGame1)
      .op("promoGame2", &G::promoGame2)
      .op("promoGame3", &G::promoGame3)
      .op("delayedTimeScaler_Pause", &G::delayedTimeScaler_Pause);
  // ==== Rewarded continue, ad set-up and addcalling (defined in rewarded_continue.cpp) ====
  t.op("addcalling", &G::addcalling)
      .op("RequestRewardBasedVideo", &G::RequestRewardBasedVideo)
      .op("RewardedAd", &G::RewardedAd)
      .op("WatchVideoClicked_Time", &G::WatchVideoClicked_Time)
      .op("WatchVideoClicked_DoubleXp", &G::WatchVideoClicked_DoubleXp)
      .op("RespawnAfterReward_Time", &G::RespawnAfterReward_Time)
      .op("RespawnAfterReward_Hit", &G::RespawnAfterReward_Hit)
      .op("AfterReward_DoubleXP", &G::AfterReward_DoubleXP)
      .op("RewardedVideoComplete", &G::RewardedVideoComplete)
      .op("CrossButton", &G::CrossButton)
      .op("HandleRewardBasedVideoCompleted", &G::HandleRewardBasedVideoCompleted)
      .op("HandleRewardBasedVideoClosed", &G::HandleRewardBasedVideoClosed);
  // ==== end of the rewarded continue section ====
}
