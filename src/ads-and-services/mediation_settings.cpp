/*
 * Holds the ad settings as shared statics and fills the text values from the configuration, while
 * sizes and positions keep the values given here. ensure_loaded guards load_config with g_loaded.
 * A call made before there is content leaves the flag false, so a later call can still load.
 */
#include "ads-and-services/mediation_settings.hpp"

#include "platform/engine/statics.hpp"
#include "platform/scene_data/loader.hpp"

using nl::ads::AdPosition;
using nl::ads::AdSize;

std::string MediationSettings::applicationId;
AdPosition MediationSettings::bannerPosition = AdPosition::TopLeft;
AdSize MediationSettings::bannerSize{300, 40};
std::string MediationSettings::bannerAdUnitId;
std::string MediationSettings::interOnModeSelection;
std::string MediationSettings::interOnSelectionAdUnitId;
std::string MediationSettings::rewardedAdUnitId;
std::string MediationSettings::ExtraBigbannerLeftAdUnitId;
std::string MediationSettings::ExtraBigbannerRightAdUnitId;
AdPosition MediationSettings::ExtraBannerPositionLeft = AdPosition::BottomLeft;
AdPosition MediationSettings::ExtraBannerPositionright = AdPosition::TopRight;
AdSize MediationSettings::ExtraBigBannerSize{300, 40};
AdSize MediationSettings::ExtraBigBannerSizeSmall{250, 250};
AdSize MediationSettings::BannerGamePlay{250, 35};
bool MediationSettings::userConsent = false;
std::string MediationSettings::testDeviceId;

void MediationSettings::load_config() {
  applicationId = nl::config_string("ads.app_id");
  bannerAdUnitId = nl::config_string("ads.banner_unit");
  interOnModeSelection = nl::config_string("ads.interstitial_unit");
  interOnSelectionAdUnitId = nl::config_string("ads.interstitial_selection_unit");
  rewardedAdUnitId = nl::config_string("ads.rewarded_unit");
  ExtraBigbannerLeftAdUnitId = nl::config_string("ads.extra_banner_left_unit");
  ExtraBigbannerRightAdUnitId = nl::config_string("ads.extra_banner_right_unit");
  testDeviceId = nl::config_string("ads.test_device_id");
}

namespace {
bool g_loaded = false;

// The flag must be cleared before ensure_loaded is called, or that call would return at once and
// keep the previous ids. If there is no content at this point, the old ids stay until a later call
// loads new ones.
const nl::StaticReset reset_mediation_settings([] {
  MediationSettings::userConsent = false;
  g_loaded = false;
  MediationSettings::ensure_loaded();
});
}  // namespace

void MediationSettings::ensure_loaded() {
  if (g_loaded || !nl::current_content()) return;
  load_config();
  // Set after load_config returns, so a load that ended in an exception would be tried again.
  g_loaded = true;
}
