/*
 * Registers the in-level banner's unit and its two activation choices, along with the ShowAd and
 * HideAd it inherits from BannerPlacement.
 */
#include "ads-and-services/banner_game_play_enable.hpp"

#include "platform/scene_data/reflect.hpp"

NL_REGISTER_TYPE(BannerGamePlayEnable) {
  t.field("ID", &BannerGamePlayEnable::ID)
      .field("EnableCheck", &BannerGamePlayEnable::EnableCheck)
      .field("DisableCheck", &BannerGamePlayEnable::DisableCheck)
      .op("ShowAd", static_cast<void (BannerGamePlayEnable::*)()>(&BannerGamePlayEnable::ShowAd))
      .op("HideAd", static_cast<void (BannerGamePlayEnable::*)()>(&BannerGamePlayEnable::HideAd));
}
