/*
 * Asks for consent on the first scene and leads on to the next one. If TermsShown is stored,
 * on_start restores the saved answer and goes straight to Loading; otherwise a click or the preset
 * answer runs one of the two handlers. Both store the answer, set MediationSettings::userConsent
 * and hide the panel. That setting must be in place before initialize_ads, which passes it to the
 * ad service.
 */
#include "ads-and-services/user_consent_manager.hpp"

#include "ads-and-services/ads_plugin.hpp"
#include "ads-and-services/mediation_settings.hpp"
#include "audio/sound_manager_script.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/scene_data/reflect.hpp"
#include "platform/services/services.hpp"

std::optional<bool> UserConsentManager::preset_answer;

namespace {
void click() {
  if (auto* sm = SoundManager_Script::_instance.get()) sm->buttonClickSound();
}
void set_active(const nl::Ref<nl::SceneObject>& o, bool on) {
  if (o) o->set_active(on);
}
}  // namespace

bool UserConsentManager::on_first_scene() { return nl::Engine::current().scenes().active_index() == 0; }

void UserConsentManager::initialize_ads() {
  if (AdsPlugin* ads = AdsPlugin::Instance()) ads->initiliazePlugin(MediationSettings::userConsent);
  else nl::log::warn("no ad service to initialize");
}

void UserConsentManager::log_consent() {
  nl::log::info(std::string("userConsent: ") + AdsPlugin::bool_text(MediationSettings::userConsent));
}

void UserConsentManager::on_start() {
  if (!on_first_scene()) {
    set_active(Background, false);
    set_active(PrivacyButton, true);
    return;
  }
  nl::Prefs& prefs = engine().prefs();
  if (prefs.get_int("TermsShown", 0) == 0) {
    set_active(TermsPanel, true);
    // A preset answer runs the same handlers as the buttons, so it is stored and logged in the
    // same way.
    if (preset_answer) *preset_answer ? OnClickYes() : OnClickNo();
    return;
  }
  set_active(TermsPanel, false);
  MediationSettings::userConsent = prefs.get_int("userConsent", 0) != 0;
  log_consent();
  Loading();
}

void UserConsentManager::OnClickYes() {
  click();
  nl::Prefs& prefs = engine().prefs();
  // The two values belong together: TermsShown without userConsent would skip the question next
  // time and read the answer as the default 0, a no.
  prefs.batch([&] {
    prefs.set_int("userConsent", 1);
    prefs.set_int("TermsShown", 1);
  });
  MediationSettings::userConsent = true;
  log_consent();
  set_active(TermsPanel, false);
  // On a later scene the new answer is stored, but the scene stays.
  if (on_first_scene()) Loading();
}

void UserConsentManager::OnClickNo() {
  click();
  nl::Prefs& prefs = engine().prefs();
  prefs.batch([&] {
    prefs.set_int("userConsent", 0);
    prefs.set_int("TermsShown", 1);
  });
  MediationSettings::userConsent = false;
  log_consent();
  set_active(TermsPanel, false);
  // After a no on the first scene, LoadNextScene runs at 1 s and Loading at 6 s. Both initialize
  // the ads, so that happens twice on this route, against once after a yes.
  if (on_first_scene()) start(after(1.0, &UserConsentManager::LoadNextScene));
}

void UserConsentManager::LoadNextScene() {
  initialize_ads();
  start(after(5.0, &UserConsentManager::Loading));
}

void UserConsentManager::Loading() {
  initialize_ads();
  nl::SceneManager& scenes = engine().scenes();
  // From the first scene, index 0, this loads index 1.
  scenes.load(scenes.active_index() + 1);
}

void UserConsentManager::OnClickPrivacy() {
  click();
  nl::services::open_url(nl::config_string("privacy_pages.default"));
}

nl::Routine UserConsentManager::after(double seconds, void (UserConsentManager::*step)()) {
  co_await nl::seconds(seconds);
  (this->*step)();
}

NL_REGISTER_TYPE(UserConsentManager) {
  t.field("TermsPanel", &UserConsentManager::TermsPanel)
      .field("PrivacyButton", &UserConsentManager::PrivacyButton)
      .field("Background", &UserConsentManager::Background)
      .op("OnClickYes", &UserConsentManager::OnClickYes)
      .op("OnClickNo", &UserConsentManager::OnClickNo)
      .op("LoadNextScene", &UserConsentManager::LoadNextScene)
      .op("Loading", &UserConsentManager::Loading)
      .op("OnClickPrivacy", &UserConsentManager::OnClickPrivacy);
}
