/*
 * Supplies the banner-specific steps that BannerPlacement leaves to its subclasses. The two show
 * answers are opposites: a true flag gives show on enable only, the default false gives show on
 * disable only.
 */
#pragma once
// The right extra banner (top right) of a panel.
#include <string>

#include "ads-and-services/banner_placement.hpp"

class ExtraBigBannerRightEnableAndDisableScript : public BannerPlacement {
 public:
  bool ShowExtraBigBanner = false;

 protected:
  void request(AdsPlugin& ads) override { ads.requestExtraBigBannerAdRight(); }
  void show(AdsPlugin& ads) override { ads.showExtraBigBannerAdRight(); }
  void hide(AdsPlugin& ads) override { ads.hideExtraBigBannerAdRight(); }
  bool show_on_enable() const override { return ShowExtraBigBanner; }
  bool show_on_disable() const override { return !ShowExtraBigBanner; }
};
