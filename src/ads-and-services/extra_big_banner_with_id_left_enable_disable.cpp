/*
 * Registers the flag, the unit ID and the two operations. The class declares no ShowAd or HideAd
 * itself, so the casts adapt the inherited member pointers to this type.
 */
#include "ads-and-services/extra_big_banner_with_id_left_enable_disable.hpp"

#include "platform/scene_data/reflect.hpp"

NL_REGISTER_TYPE(extraBigBannerWithIDLeftEnableDisable) {
  t.field("ShowExtraBigBanner", &extraBigBannerWithIDLeftEnableDisable::ShowExtraBigBanner)
      .field("ID", &extraBigBannerWithIDLeftEnableDisable::ID)
      .op("ShowAd", static_cast<void (extraBigBannerWithIDLeftEnableDisable::*)()>(&extraBigBannerWithIDLeftEnableDisable::ShowAd))
      .op("HideAd", static_cast<void (extraBigBannerWithIDLeftEnableDisable::*)()>(&extraBigBannerWithIDLeftEnableDisable::HideAd));
}
