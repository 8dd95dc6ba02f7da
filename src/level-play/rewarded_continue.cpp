// The rewarded continue: the gameplay scene's ad set-up, the two offer
// buttons, the reward operations, the offer's close button and the handlers
// on the ad network's one rewarded video; and addcalling.
//
// What a watched video grants, and when: the reward arrives with the video's
// reward event (the video was watched long enough), once per video, and
// grants what the last offer button asked for:
//   - the time-over offer's watch button: the 70-second continue, if the
//     offer is still open and the level has not ended meanwhile;
//   - the completion dialog's double-XP button: the level's XP once more,
//     after which the double-XP button is hidden (the level pays double once).
// The request is then spent, so a later video (a menu's, say) grants nothing
// here. A video closed before its reward grants nothing; the offer stays open.
#include "ads-and-services/ads_plugin.hpp"
#include "ads-and-services/mediation_settings.hpp"
#include "level-objects/time_script.hpp"
#include "level-play/gameplay_script_handler.hpp"
#include "platform/ads/ads.hpp"
#include "platform/engine/engine.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace {
constexpr float kTimeContinueSeconds = 70;
constexpr float kShortContinueSeconds = 30;
}  // namespace

void Gameplay_Script_Handler::on_start() {
  MediationSettings::ensure_loaded();
  if (AdsPlugin* ads = AdsPlugin::Instance()) {
    ads->requestBannerAd();
    ads->showBannerAd();
  }
  nl::ads::initialize(MediationSettings::applicationId);
  rewardBasedVideo = &nl::ads::RewardedVideo::instance();
  nl::ads::RewardedVideo& v = *rewardBasedVideo;
  rewarded_video_handlers_.clear();
  // The tokens go with this controller; naming it as owner also stops a call
  // that is already under way when it is destroyed.
  rewarded_video_handlers_.push_back(
      v.on_rewarded.subscribe(*this, [this](const nl::ads::Reward& r) { HandleRewardBasedVideoRewarded(r); }));
  rewarded_video_handlers_.push_back(v.on_closed.subscribe(*this, [this] { HandleRewardBasedVideoClosed(); }));
  rewarded_video_handlers_.push_back(v.on_completed.subscribe(*this, [this] { HandleRewardBasedVideoCompleted(); }));
  RequestRewardBasedVideo();
}

void Gameplay_Script_Handler::RequestRewardBasedVideo() {
  if (!rewardBasedVideo) return;
  // The service's request, so the player's consent ("npa") goes with this load too.
  rewardBasedVideo->load(AdsPlugin::CreateAdRequest(), MediationSettings::rewardedAdUnitId);
}

void Gameplay_Script_Handler::RewardedAd() {
  if (rewardBasedVideo && rewardBasedVideo->is_loaded()) rewardBasedVideo->show();
}

// Offer buttons ------------------------------------------------------------------------

void Gameplay_Script_Handler::WatchVideoClicked_Time() {
  click();
  isTime_Reward = true;
  isDamage_Reward = false;
  idDoubleXP_Reward = false;
  RewardedAd();
}

void Gameplay_Script_Handler::WatchVideoClicked_DoubleXp() {
  click();
  idDoubleXP_Reward = true;
  isDamage_Reward = false;
  isTime_Reward = false;
  RewardedAd();
}

void Gameplay_Script_Handler::CrossButton() {
  click();
  engine().time().set_scale(1);
  // The fail dialog takes the offer's place.
  if (RewardedVideoDialogue_timeover) RewardedVideoDialogue_timeover->set_active(false);
  level_fail_dailoug();
}

// The video's events -----------------------------------------------------------------------

void Gameplay_Script_Handler::HandleRewardBasedVideoRewarded(const nl::ads::Reward& /*args*/) {
  engine().time().set_scale(1);
  if (isTime_Reward) {
    isTime_Reward = false;
    bool offer_open = RewardedVideoDialogue_timeover && RewardedVideoDialogue_timeover->active_self();
    if (offer_open && !level_complete_or_fail_event) RespawnAfterReward_Time();
  } else if (idDoubleXP_Reward) {
    idDoubleXP_Reward = false;
    AfterReward_DoubleXP();
    if (watchVideo_reward_doublexp) watchVideo_reward_doublexp->set_active(false);
  }
}

void Gameplay_Script_Handler::HandleRewardBasedVideoCompleted() { engine().time().set_scale(1); }

void Gameplay_Script_Handler::HandleRewardBasedVideoClosed() { RequestRewardBasedVideo(); }

// Rewards -------------------------------------------------------------------------------------

void Gameplay_Script_Handler::RespawnAfterReward_Time() {
  if (RewardedVideoDialogue_timeover) RewardedVideoDialogue_timeover->set_active(false);
  if (nl::RigidBody* body = player_body()) body->set_kinematic(false);
  if (nl::VehicleController* v = player_vehicle()) v->reset();
  if (TimeScript* timer = level_timer()) timer->TimerVal += kTimeContinueSeconds;
  if (timeBar)
    if (nl::SceneObject* first = timeBar->child(0))
      if (auto* label = first->get_component<nl::Text>()) label->color = nl::Color{1, 1, 1, 1};
  DriveControlsActive();
  if (timeBar) timeBar->set_active(true);
}

void Gameplay_Script_Handler::RespawnAfterReward_Hit() {
  if (RewardedVideoDialogue_timeover) RewardedVideoDialogue_timeover->set_active(false);
  if (nl::RigidBody* body = player_body()) body->set_kinematic(false);
  if (timerFiller_sprite) timerFiller_sprite->fill_amount = 0;
  if (nl::VehicleController* v = player_vehicle()) v->reset();
  if (TimeScript* timer = level_timer()) timer->TimerVal += kShortContinueSeconds;
  DriveControlsActive();
  if (timeBar) timeBar->set_active(true);
}

void Gameplay_Script_Handler::AfterReward_DoubleXP() { XpCalculate(); }

void Gameplay_Script_Handler::RewardedVideoComplete() {
  engine().time().set_scale(1);
  RespawnAfterReward_Hit();
}

// In-level interstitial ----------------------------------------------------------------------

void Gameplay_Script_Handler::addcalling() {
  AdsPlugin* ads = AdsPlugin::Instance();
  if (!ads) return;
  ads->requestInterstitialPreLoadAd(MediationSettings::interOnModeSelection);
  ads->showInterstitialPreLoadAd(MediationSettings::interOnModeSelection);
}
