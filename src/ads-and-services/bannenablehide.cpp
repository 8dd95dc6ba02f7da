/*
 * On activation hides the right extra banner through the ad service, if there is one; deactivation
 * does not restore it.
 */
#include "ads-and-services/bannenablehide.hpp"

#include "ads-and-services/ads_plugin.hpp"
#include "ads-and-services/mediation_settings.hpp"
#include "platform/scene_data/reflect.hpp"

void bannenablehide::on_enable() {
  if (AdsPlugin* ads = AdsPlugin::Instance()) ads->hideExtraBigBannerAdRightWithID(MediationSettings::ExtraBigbannerRightAdUnitId);
}

NL_REGISTER_TYPE(bannenablehide) {}
