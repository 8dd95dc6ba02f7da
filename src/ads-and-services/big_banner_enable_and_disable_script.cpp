/*
 * Registers the big banner's panel switch, whose ShowAd and HideAd come from BannerPlacement and
 * reach the service through the subclass's show and hide.
 */
#include "ads-and-services/big_banner_enable_and_disable_script.hpp"

#include "platform/scene_data/reflect.hpp"

NL_REGISTER_TYPE(BigBannerEnableAndDisableScript) {
  t.field("ShowBigBanner", &BigBannerEnableAndDisableScript::ShowBigBanner)
      .op("ShowAd", static_cast<void (BigBannerEnableAndDisableScript::*)()>(&BigBannerEnableAndDisableScript::ShowAd))
      .op("HideAd", static_cast<void (BigBannerEnableAndDisableScript::*)()>(&BigBannerEnableAndDisableScript::HideAd));
}
