/*
 * Registers the show flag, the ID handed to each ad call and the two operations, whose inherited
 * member pointers are cast to this class's own pointer type.
 */
#include "ads-and-services/extra_big_banner_with_id_right_enable_disable.hpp"

#include "platform/scene_data/reflect.hpp"

NL_REGISTER_TYPE(extraBigBannerWithIDRightEnableDisable) {
  t.field("ShowExtraBigBanner", &extraBigBannerWithIDRightEnableDisable::ShowExtraBigBanner)
      .field("ID", &extraBigBannerWithIDRightEnableDisable::ID)
      .op("ShowAd", static_cast<void (extraBigBannerWithIDRightEnableDisable::*)()>(&extraBigBannerWithIDRightEnableDisable::ShowAd))
      .op("HideAd", static_cast<void (extraBigBannerWithIDRightEnableDisable::*)()>(&extraBigBannerWithIDRightEnableDisable::HideAd));
}
