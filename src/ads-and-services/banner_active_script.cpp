/*
 * On start requests the default banner, then shows it, since show finds only units already
 * requested.
 */
#include "ads-and-services/banner_active_script.hpp"

#include "ads-and-services/ads_plugin.hpp"
#include "platform/scene_data/reflect.hpp"

void bannerActiveScript::on_start() {
  if (AdsPlugin* ads = AdsPlugin::Instance()) {
    ads->requestBannerAd();
    ads->showBannerAd();
  }
}

NL_REGISTER_TYPE(bannerActiveScript) {}
