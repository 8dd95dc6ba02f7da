#pragma once
// The in-level banner of a unit: EnableCheck says what activation does,
// DisableCheck what deactivation does (true = request and show, false = hide).
#include <string>

#include "ads-and-services/banner_placement.hpp"

class BannerGamePlayEnable : public BannerPlacement {
 public:
  std::string ID;
  bool EnableCheck = false;
  bool DisableCheck = false;

 protected:
  void request(AdsPlugin& ads) override { ads.requestGameBanner(ID); }
  void show(AdsPlugin& ads) override { ads.showBannerAd(ID); }
  void hide(AdsPlugin& ads) override { ads.hideBannerAd(ID); }
  bool show_on_enable() const override { return EnableCheck; }
  bool show_on_disable() const override { return DisableCheck; }
};
