/*
 * Passes the run's startup choices on to analytics and its upload, to the remote settings source
 * and to the consent manager's preset answer.
 */
#include "ads-and-services/services_setup.hpp"

#include "ads-and-services/user_consent_manager.hpp"
#include "platform/engine/engine.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/services/analytics.hpp"
#include "platform/services/analytics_upload.hpp"
#include "platform/services/remote_settings.hpp"

void configure_services(const std::filesystem::path& data_dir,
                        const std::optional<std::string>& remote_settings, std::optional<bool> consent) {
  nl::analytics::set_data_dir(data_dir);
  nl::analytics::UploadSettings upload;
  upload.collector = nl::config_string("analytics_collector");
  upload.queue_file = data_dir / nl::analytics::kQueueFile;
  // The player's stored answer to the consent question.
  upload.consented = [] {
    // Looked up whenever the callback runs, not once at setup, so an answer given later in the run
    // counts. Without an engine or a stored answer the result is no consent.
    nl::Engine* e = nl::Engine::current_or_null();
    return e && e->prefs().get_int("userConsent", 0) != 0;
  };
  nl::analytics::configure_upload(std::move(upload));
  nl::remote_settings::set_source_override(remote_settings);
  UserConsentManager::preset_answer = consent;
}
