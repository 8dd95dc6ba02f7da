#include "ads-and-services/services_setup.hpp"

#include "ads-and-services/user_consent_manager.hpp"
#include "platform/services/analytics.hpp"
#include "platform/services/remote_settings.hpp"

void configure_services(const std::filesystem::path& data_dir,
                        const std::optional<std::string>& remote_settings, std::optional<bool> consent) {
  nl::analytics::set_data_dir(data_dir);
  nl::remote_settings::set_source_override(remote_settings);
  UserConsentManager::preset_answer = consent;
}
