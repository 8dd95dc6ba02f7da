/*
 * Registers the component's flag and its two operations. ShowAd and HideAd are inherited, so the
 * casts turn the base class's member pointers into pointers of this class.
 */
#include "ads-and-services/extra_big_banner_right_enable_and_disable_script.hpp"

#include "platform/scene_data/reflect.hpp"

NL_REGISTER_TYPE(ExtraBigBannerRightEnableAndDisableScript) {
  t.field("ShowExtraBigBanner", &ExtraBigBannerRightEnableAndDisableScript::ShowExtraBigBanner)
      .op("ShowAd", static_cast<void (ExtraBigBannerRightEnableAndDisableScript::*)()>(&ExtraBigBannerRightEnableAndDisableScript::ShowAd))
      .op("HideAd", static_cast<void (ExtraBigBannerRightEnableAndDisableScript::*)()>(&ExtraBigBannerRightEnableAndDisableScript::HideAd));
}
