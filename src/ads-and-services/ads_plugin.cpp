/*
 * Keeps one ad service object alive across scene loads, sets up the ad network with the player's
 * consent and runs the shared rewarded video. initiliazePlugin has to come first: until it sets
 * rewardedAd, requesting or showing a video returns without effect and rewardedAvailable is false.
 * A video is then requested, shown once loaded, and its reward passed on through
 * onCompleteRewardedVideo. Hiding and showing banners only raises static events for their
 * subscribers.
 */
#include "ads-and-services/ads_plugin.hpp"

#include "ads-and-services/mediation_settings.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/statics.hpp"

using nl::log::info;

nl::Ref<AdsPlugin> AdsPlugin::_instance;
std::map<std::string, AdsPlugin::Registered<nl::ads::BannerView>> AdsPlugin::_bannerPluginsDict;
std::map<std::string, AdsPlugin::Registered<nl::ads::InterstitialAd>> AdsPlugin::_interstitialPluginsDict;
std::map<std::string, AdsPlugin::Registered<nl::ads::InterstitialAd>> AdsPlugin::_interstitialPluginsDict1;
AdsPlugin::HideAllAdsDelegate AdsPlugin::HideAllAds;
AdsPlugin::HideAllAdsDelegate AdsPlugin::ShowAllAds;

namespace {
// Static state outlives any one engine, so the instance, registries and events are emptied
// together; a new static member needs its line here too.
const nl::StaticReset reset_ads_plugin([] {
  AdsPlugin::_instance.reset();
  AdsPlugin::_bannerPluginsDict.clear();
  AdsPlugin::_interstitialPluginsDict.clear();
  AdsPlugin::_interstitialPluginsDict1.clear();
  AdsPlugin::HideAllAds.clear();
  AdsPlugin::ShowAllAds.clear();
});
}  // namespace

AdsPlugin* AdsPlugin::Instance() {
  // The scene is searched only while nothing is registered. Callers must check for null, which
  // comes back when there is no engine or no such object.
  if (!_instance) {
    nl::Engine* e = nl::Engine::current_or_null();
    AdsPlugin* found = e ? e->find_first<AdsPlugin>() : nullptr;
    if (!found) return nullptr;
    _instance = found;
    found->object().keep_across_loads = true;
  }
  return _instance.get();
}

void AdsPlugin::on_create() {
  if (!_instance) {
    _instance = this;
    object().keep_across_loads = true;
    MediationSettings::ensure_loaded();
  } else if (_instance.get() != this) {
    // A second copy, such as one brought by a reloaded scene, removes its whole object, so the
    // registered service and its subscriptions stay in charge.
    object().destroy();
  }
}

bool AdsPlugin::ads_switched_on() {
  nl::Engine* e = nl::Engine::current_or_null();
  // An unset preference reads as 0, so ads stay off until exactly 1 is stored.
  return e && e->prefs().get_int("RemoteConfigCheck", 0) == 1;
}

// Life cycle ---------------------------------------------------------------------

void AdsPlugin::initiliazePlugin(bool userConsent) {
  // The storage permission is an Android matter; nothing is asked here.
  MediationSettings::userConsent = userConsent;
  nl::ads::set_app_pause_on_background(true);
  nl::ads::initialize(MediationSettings::applicationId);
  rewardedAd = &nl::ads::RewardedVideo::instance();
  // Initializing again must not subscribe twice, or one reward would raise onCompleteRewardedVideo
  // two times.
  if (!rewarded_handlers_attached_) attach_rewarded_handlers();
  // Without consent, processing is restricted and both partner flags are false; with consent, all
  // three flip.
  nl::ads::set_mediation_consent({.restrict_data_processing = !userConsent,
                                  .second_partner_consent = userConsent,
                                  .third_partner_consent = userConsent});
  info(std::string("initiliazePlugin with consent: ") + bool_text(userConsent));
}

// Consent is read as the request is built, so a later change affects only new requests.
nl::ads::AdRequest AdsPlugin::CreateAdRequest() {
  nl::ads::AdRequest r;
  r.add_test_device(nl::ads::AdRequest::kSimulator)
      .add_test_device(MediationSettings::testDeviceId)
      .add_keyword("game")
      .add_extra("npa", MediationSettings::userConsent ? "0" : "1");
  return r;
}

// Rewarded video --------------------------------------------------------------------

void AdsPlugin::attach_rewarded_handlers() {
  rewarded_handlers_attached_ = true;
  nl::ads::RewardedVideo& v = *rewardedAd;
  auto& h = rewarded_handlers_;
  h.push_back(v.on_loaded.subscribe([] { info("HandleRewardBasedVideoLoaded event received"); }));
  h.push_back(v.on_failed_to_load.subscribe([](const nl::ads::AdError& e) {
    info("HandleRewardBasedVideoFailedToLoad event received with message: " + e.message);
  }));
  h.push_back(v.on_opening.subscribe([] { info("HandleRewardBasedVideoOpened event received"); }));
  h.push_back(v.on_started.subscribe([] { info("HandleRewardBasedVideoStarted event received"); }));
  // Subscriptions die with this object, so `this` is alive whenever they run.
  h.push_back(v.on_rewarded.subscribe([this](const nl::ads::Reward& r) {
    info(fmt::format("HandleRewardBasedVideoRewarded event received for {} {}", r.amount, r.type));
    onCompleteRewardedVideo.emit();
  }));
  h.push_back(v.on_closed.subscribe([] { info("HandleRewardBasedVideoClosed event received"); }));
  h.push_back(v.on_left_application.subscribe([] { info("HandleRewardBasedVideoLeftApplication event received"); }));
}

void AdsPlugin::requestRewardedVideo(const std::string& adUnitID) {
  if (!rewardedAd) return;
  bool loaded = rewardedAd->is_loaded();
  info(std::string("requestRewardedVideo(): isLoaded ") + bool_text(loaded));
  // A video that is already loaded is kept, not requested again.
  if (!loaded) rewardedAd->load(CreateAdRequest(), adUnitID);
}

void AdsPlugin::showRewardedVideo() {
  if (!rewardedAd) return;
  if (rewardedAd->is_loaded()) {
    rewardedAd->show();
  } else {
    info("Reward based video ad is not ready yet");
  }
}

bool AdsPlugin::rewardedAvailable() const { return rewardedAd && rewardedAd->is_loaded(); }

// No hidden state is stored here, so a banner that subscribes after this call is not told of it.
void AdsPlugin::hideAllAds() { HideAllAds.emit(); }
void AdsPlugin::showAllAds() { ShowAllAds.emit(); }
