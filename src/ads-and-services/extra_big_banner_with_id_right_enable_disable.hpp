#pragma once
// A caller-given unit in the left-hand placement (bottom left, 250 x 250):
// the name says right, the banner is the left one; scenes rely on that.
#include <string>

#include "ads-and-services/banner_placement.hpp"

class extraBigBannerWithIDRightEnableDisable : public BannerPlacement {
 public:
  bool ShowExtraBigBanner = false;
  std::string ID;

 protected:
  void request(AdsPlugin& ads) override { ads.requestExtraBigBannerAdLeftWithID(ID); }
  void show(AdsPlugin& ads) override { ads.showExtraBigBannerAdLeftWithID(ID); }
  void hide(AdsPlugin& ads) override { ads.hideExtraBigBannerAdLeftWithID(ID); }
  bool show_on_enable() const override { return ShowExtraBigBanner; }
  bool show_on_disable() const override { return !ShowExtraBigBanner; }
};
