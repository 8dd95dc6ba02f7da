// The ad service's table. Operations that exist with and without a unit are
// listed in their form without one (the default banner), which is the form
// buttons call; the unit forms are for code.
#include "ads-and-services/ads_plugin.hpp"
#include "platform/scene_data/reflect.hpp"

using AP = AdsPlugin;
using S = const std::string&;

// The strings are separate from the C++ names, so renaming a member leaves its registered name
// unchanged; "initiliazePlugin" has to be matched in exactly that spelling. The unit forms of
// showBannerAd and hideBannerAd are not listed, but showGameBanner and hideGameBanner take an ID
// and forward to them, so a unit can still be chosen through the table.
NL_REGISTER_TYPE(AdsPlugin) {
  // Two of these fields are working state of the interstitials. _tempid holds the unit last shown
  // by the plain path, which its closed handler requests again. check is the preload latch: from
  // false, a request sets it to true, a second request returns at once, and a show sets it back to
  // false, so a value of true set through the table blocks requests until the next show. The casts
  // on the banner entries pick the overload without arguments, since the bare name of an
  // overloaded method is ambiguous; the cast on requestInterstitialAd picks the one taking a unit.
  t.field("Loader", &AP::Loader)
      .field("_tempid", &AP::_tempid)
      .field("check", &AP::check)
      .op("initiliazePlugin", &AP::initiliazePlugin)
      .op("requestBannerAd", static_cast<void (AP::*)()>(&AP::requestBannerAd))
      .op("requestExtraBigBannerAdLeft", &AP::requestExtraBigBannerAdLeft)
      .op("requestExtraBigBannerAdRight", &AP::requestExtraBigBannerAdRight)
      .op("requestExtraBigBannerAdLeftWithID", &AP::requestExtraBigBannerAdLeftWithID)
      .op("requestExtraBigBannerAdRightWithID", &AP::requestExtraBigBannerAdRightWithID)
      .op("requestGameBanner", &AP::requestGameBanner)
      .op("showBannerAd", static_cast<void (AP::*)()>(&AP::showBannerAd))
      .op("hideBannerAd", static_cast<void (AP::*)()>(&AP::hideBannerAd))
      .op("destroyBannerAd", static_cast<void (AP::*)()>(&AP::destroyBannerAd))
      .op("showExtraBigBannerAdLeft", &AP::showExtraBigBannerAdLeft)
      .op("hideExtraBigBannerAdLeft", &AP::hideExtraBigBannerAdLeft)
      .op("showExtraBigBannerAdRight", &AP::showExtraBigBannerAdRight)
      .op("hideExtraBigBannerAdRight", &AP::hideExtraBigBannerAdRight)
      .op("showExtraBigBannerAdLeftWithID", &AP::showExtraBigBannerAdLeftWithID)
      .op("hideExtraBigBannerAdLeftWithID", &AP::hideExtraBigBannerAdLeftWithID)
      .op("showExtraBigBannerAdRightWithID", &AP::showExtraBigBannerAdRightWithID)
      .op("hideExtraBigBannerAdRightWithID", &AP::hideExtraBigBannerAdRightWithID)
      .op("showGameBanner", &AP::showGameBanner)
      .op("hideGameBanner", &AP::hideGameBanner)
      .op("showBigBannerAd", &AP::showBigBannerAd)
      .op("hideBigBannerAd", &AP::hideBigBannerAd)
      .op("requestBigBannerAd", &AP::requestBigBannerAd)
      .op("requestRectangleAd", &AP::requestRectangleAd)
      .op("showRectangleAd", &AP::showRectangleAd)
      .op("hideRectangleAd", &AP::hideRectangleAd)
      .op("destroyRectangleAd", &AP::destroyRectangleAd)
      .op("requestInterstitialAd", static_cast<void (AP::*)(S)>(&AP::requestInterstitialAd))
      .op("showInterstitialAd", &AP::showInterstitialAd)
      .op("destroyInterstitialAd", &AP::destroyInterstitialAd)
      .op("requestInterstitialPreLoadAd", &AP::requestInterstitialPreLoadAd)
      .op("showInterstitialPreLoadAd", &AP::showInterstitialPreLoadAd)
      .op("destroyPreLoadInterstitialAd", &AP::destroyPreLoadInterstitialAd)
      .op("requestRewardedVideo", &AP::requestRewardedVideo)
      .op("showRewardedVideo", &AP::showRewardedVideo)
      .op("rewardedAvailable", &AP::rewardedAvailable)
      .op("hideAllAds", &AP::hideAllAds)
      .op("showAllAds", &AP::showAllAds);
}
