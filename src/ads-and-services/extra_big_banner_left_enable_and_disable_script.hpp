/*
 * Supplies BannerPlacement with the service's left extra banner calls and lets one flag decide
 * both activation and deactivation.
 */
#pragma once
// The left extra banner (bottom left) of a panel.
#include <string>

#include "ads-and-services/banner_placement.hpp"

class ExtraBigBannerLeftEnableAndDisableScript : public BannerPlacement {
 public:
  // True shows the banner on activation and hides it on deactivation; false does the reverse.
  bool ShowExtraBigBanner = false;

 protected:
  void request(AdsPlugin& ads) override { ads.requestExtraBigBannerAdLeft(); }
  void show(AdsPlugin& ads) override { ads.showExtraBigBannerAdLeft(); }
  void hide(AdsPlugin& ads) override { ads.hideExtraBigBannerAdLeft(); }
  bool show_on_enable() const override { return ShowExtraBigBanner; }
  bool show_on_disable() const override { return !ShowExtraBigBanner; }
};
