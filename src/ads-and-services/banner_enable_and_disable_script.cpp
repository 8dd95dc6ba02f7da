/*
 * Registers the default banner's panel switch; the casts name the no-argument ShowAd and HideAd,
 * which are empty in this class.
 */
#include "ads-and-services/banner_enable_and_disable_script.hpp"

#include "platform/scene_data/reflect.hpp"

NL_REGISTER_TYPE(BannerEnableAndDisableScript) {
  t.field("ShowBanner", &BannerEnableAndDisableScript::ShowBanner)
      .op("ShowAd", static_cast<void (BannerEnableAndDisableScript::*)()>(&BannerEnableAndDisableScript::ShowAd))
      .op("HideAd", static_cast<void (BannerEnableAndDisableScript::*)()>(&BannerEnableAndDisableScript::HideAd));
}
