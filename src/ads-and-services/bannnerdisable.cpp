/*
 * On deactivation hides the right extra banner through the ad service, if there is one; activation
 * does not show it.
 */
#include "ads-and-services/bannnerdisable.hpp"

#include "ads-and-services/ads_plugin.hpp"
#include "ads-and-services/mediation_settings.hpp"
#include "platform/scene_data/reflect.hpp"

void bannnerdisable::on_disable() {
  if (AdsPlugin* ads = AdsPlugin::Instance()) ads->hideExtraBigBannerAdRightWithID(MediationSettings::ExtraBigbannerRightAdUnitId);
}

NL_REGISTER_TYPE(bannnerdisable) {}
