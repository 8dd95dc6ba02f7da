#pragma once
// The default banner of a panel. It does not subscribe to show-all and
// hide-all, and its ShowAd and HideAd do nothing.
#include <string>

#include "ads-and-services/banner_placement.hpp"

class BannerEnableAndDisableScript : public BannerPlacement {
 public:
  bool ShowBanner = false;
  void ShowAd() override {}
  void HideAd() override {}

 protected:
  void request(AdsPlugin& ads) override { ads.requestBannerAd(); }
  void show(AdsPlugin& ads) override { ads.showBannerAd(); }
  void hide(AdsPlugin& ads) override { ads.hideBannerAd(); }
  bool show_on_enable() const override { return ShowBanner; }
  bool show_on_disable() const override { return !ShowBanner; }
  bool subscribes() const override { return false; }
};
