/*
 * Registers the left extra banner's panel switch: its flag as a field, and the ShowAd and HideAd
 * inherited from BannerPlacement as operations.
 */
#include "ads-and-services/extra_big_banner_left_enable_and_disable_script.hpp"

#include "platform/scene_data/reflect.hpp"

NL_REGISTER_TYPE(ExtraBigBannerLeftEnableAndDisableScript) {
  t.field("ShowExtraBigBanner", &ExtraBigBannerLeftEnableAndDisableScript::ShowExtraBigBanner)
      .op("ShowAd", static_cast<void (ExtraBigBannerLeftEnableAndDisableScript::*)()>(&ExtraBigBannerLeftEnableAndDisableScript::ShowAd))
      .op("HideAd", static_cast<void (ExtraBigBannerLeftEnableAndDisableScript::*)()>(&ExtraBigBannerLeftEnableAndDisableScript::HideAd));
}
