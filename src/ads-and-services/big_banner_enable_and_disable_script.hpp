#pragma once
// The big banner: the ad service does nothing for it, so only the
// subscriptions remain; ShowBigBanner changes nothing anyone sees.
#include <string>

#include "ads-and-services/banner_placement.hpp"

class BigBannerEnableAndDisableScript : public BannerPlacement {
 public:
  bool ShowBigBanner = false;

 protected:
  void request(AdsPlugin& ads) override { ads.requestBigBannerAd(); }
  void show(AdsPlugin& ads) override { ads.showBigBannerAd(); }
  void hide(AdsPlugin& ads) override { ads.hideBigBannerAd(); }
  bool show_on_enable() const override { return ShowBigBanner; }
  bool show_on_disable() const override { return !ShowBigBanner; }
};
