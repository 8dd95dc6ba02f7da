/*
 * Plays the click sound if a sound manager exists, then opens the address held in ClickAds whether
 * or not the sound played.
 */
#include "ads-and-services/ads_click_in_game_script.hpp"

#include "audio/sound_manager_script.hpp"
#include "platform/scene_data/reflect.hpp"
#include "platform/services/services.hpp"

void AdsClickInGameScript::OpenGameOnClick() {
  if (auto* sm = SoundManager_Script::_instance.get()) sm->buttonClickSound();
  nl::services::open_url(ClickAds);
}

NL_REGISTER_TYPE(AdsClickInGameScript) {
  t.field("ClickAds", &AdsClickInGameScript::ClickAds).op("OpenGameOnClick", &AdsClickInGameScript::OpenGameOnClick);
}
