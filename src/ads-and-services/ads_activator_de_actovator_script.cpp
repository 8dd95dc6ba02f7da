/*
 * Ties banner visibility to this component being enabled, by way of the ad service's events; with
 * no service, both handlers do nothing.
 */
#include "ads-and-services/ads_activator_de_actovator_script.hpp"

#include "ads-and-services/ads_plugin.hpp"
#include "platform/scene_data/reflect.hpp"

void AdsActivatorDeActovatorScript::on_enable() {
  if (AdsPlugin* ads = AdsPlugin::Instance()) ads->hideAllAds();
}

void AdsActivatorDeActovatorScript::on_disable() {
  if (AdsPlugin* ads = AdsPlugin::Instance()) ads->showAllAds();
}

NL_REGISTER_TYPE(AdsActivatorDeActovatorScript) {}
