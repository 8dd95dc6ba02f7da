// The settings dialog (quality), the rating dialog, the privacy button and
// its store variant, the outbound links and the XP grant with its labels.
#include <array>
#include <string>

#include "menus/menu_ads.hpp"
#include "menus/menu_common.hpp"
#include "menus/menus_script_handler.hpp"
#include "menus/xp_format.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/render/scene_settings.hpp"
#include "platform/scene_data/loader.hpp"

using menus::click;
using menus::set_active;

namespace {

constexpr std::int32_t kXpGrant = 2000;
// The order sets the index in privacyLinks and must match the flags in apply_store_variant: "C" is
// entry 2, as storeVariantC is.
constexpr std::array<const char*, 5> kStoreVariants = {"A", "B", "C", "D", "E"};

// A missing button, or one without children, is passed over, because child(0) needs at least one
// child.
void set_marker(const nl::Ref<nl::SceneObject>& button, bool shown) {
  if (button && button->child_count() > 0) button->child(0)->set_active(shown);
}

}  // namespace

void Menus_Script_Handler::apply_store_variant() {
  // The default goes in first, so that a variant chosen below can replace it; a link already set
  // in the scene is kept over the configured default.
  if (currentPrivacyLink.empty()) currentPrivacyLink = nl::config_string("privacy_pages.default");
  // Only a completely empty list is filled from the configuration. A shorter list from the scene
  // stays as it is, and a variant beyond its end leaves the current link unchanged.
  if (privacyLinks.empty())
    for (const char* v : kStoreVariants) privacyLinks.push_back(nl::config_string(std::string("privacy_pages.") + v));

  const std::array<bool, 5> flags = {storeVariantA, storeVariantB, storeVariantC, storeVariantD, storeVariantE};
  nl::Image* image = privacyButton ? privacyButton->get_component<nl::Image>() : nullptr;
  // The first flag set decides and the loop ends there. With B and D both set, i stops at 1, so
  // link 1 and picture 1 are used and D is not looked at.
  for (std::size_t i = 0; i < flags.size(); ++i) {
    if (!flags[i]) continue;
    if (i < privacyLinks.size()) currentPrivacyLink = privacyLinks[i];
    if (image && i < privacyImages.size()) image->sprite = privacyImages[i];
    break;
  }
  // Comes after the sprite change so that the size follows the picture finally shown; it also runs
  // when no variant is set.
  if (image) image->set_native_size();
}

void Menus_Script_Handler::settingsDialoug(bool temp) {
  click();
  set_active(settings_Dialoug, temp);
}

void Menus_Script_Handler::changeQuality_Settings(std::int32_t temp) {
  click();
  // Levels run from 2 (low) to 4 (high). Other values leave the quality, the markers and the saved
  // preference untouched.
  if (temp < 2 || temp > 4) return;
  nl::QualitySettings::set_quality_level(temp, false);
  nl::QualitySettings::vsync_count = 0;
  nl::QualitySettings::anti_aliasing = temp == 4 ? 1 : 0;
  // The three comparisons exclude one another, so one marker is switched on and the other two off.
  set_marker(lowButton, temp == 2);
  set_marker(mediumButton, temp == 3);
  set_marker(highButton, temp == 4);
  engine().prefs().set_int("Quality", temp);
}

void Menus_Script_Handler::RateUsDialgueActive() {
  click();
  set_active(rateusdialogue, true);
}

void Menus_Script_Handler::rateUSButton() {
  click();
  set_active(rateusdialogue, false);
  menus::open_page(nl::config_string("store_page"), "store page (\"store_page\")");
}

void Menus_Script_Handler::not_now_rate() {
  click();
  set_active(rateusdialogue, false);
}

void Menus_Script_Handler::dont_like_rate() { not_now_rate(); }

void Menus_Script_Handler::privacyButton_Click() {
  click();
  menus::open_page(currentPrivacyLink, "privacy page (\"privacy_pages\")");
}

void Menus_Script_Handler::moreAppsButton() {
  click();
  menus::open_page(nl::config_string("developer_page"), "developer page (\"developer_page\")");
}

void Menus_Script_Handler::moreAppsButton1() {
  menus::ads::interstitial(menus::ads::Placement::Mode);
  nl::log::info("chal ja ");
}

// Grants XP as well as refreshing the labels, so each call adds again: 500 stored becomes 2500,
// then 4500. The total is saved before the labels are written, and either label may be absent.
void Menus_Script_Handler::UpdateXpUi() {
  nl::Prefs& prefs = engine().prefs();
  xp = menus::saturating_add(prefs.get_int("XP", 0), kXpGrant);
  prefs.set_int("XP", xp);
  if (XPText) XPText->text = "   " + menus::plain_xp(xp);
  if (XPText_garage) XPText_garage->text = " " + menus::grouped_xp(prefs.get_int("XP", 0));
}
