#pragma once
// What the app hands the outside services once per run, after the session
// (data dir, content) is open and before the first scene loads.
#include <filesystem>
#include <optional>
#include <string>

/// `data_dir`: where the analytics log and the collector's queue go. `remote_settings`: the
/// command line's --remote-settings FILE or "none" (else config.json's source).
/// `consent`: the command line's --consent, the answer given when the
/// consent question is asked.
void configure_services(const std::filesystem::path& data_dir,
                        const std::optional<std::string>& remote_settings,
                        std::optional<bool> consent);
