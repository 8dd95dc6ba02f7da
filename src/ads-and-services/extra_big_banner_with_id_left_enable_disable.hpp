#pragma once
// A caller-given unit in the right-hand placement (top right, 250 x 250):
// the name says left, the banner is the right one; scenes rely on that.
#include <string>

#include "ads-and-services/banner_placement.hpp"

class extraBigBannerWithIDLeftEnableDisable : public BannerPlacement {
 public:
  bool ShowExtraBigBanner = false;
  std::string ID;

 protected:
  void request(AdsPlugin& ads) override { ads.requestExtraBigBannerAdRightWithID(ID); }
  void show(AdsPlugin& ads) override { ads.showExtraBigBannerAdRightWithID(ID); }
  void hide(AdsPlugin& ads) override { ads.hideExtraBigBannerAdRightWithID(ID); }
  bool show_on_enable() const override { return ShowExtraBigBanner; }
  bool show_on_disable() const override { return !ShowExtraBigBanner; }
};
