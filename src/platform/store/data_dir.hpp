#pragma once
// Where saves and logs, and the player's settings files, live by default.
#include <filesystem>

namespace nl {

/// $XDG_DATA_HOME/nitrolane, else $HOME/.local/share/nitrolane, else
/// ./nitrolane-data. Empty or relative XDG_DATA_HOME is ignored, as the XDG
/// base directory rules say.
std::filesystem::path default_data_dir();

/// Where the player's settings files (controls.json) live when no directory
/// is given: $XDG_CONFIG_HOME/nitrolane, else $HOME/.config/nitrolane, else
/// ./nitrolane-config.
std::filesystem::path default_config_dir();

/// The preference store's file inside a data dir.
std::filesystem::path prefs_file(const std::filesystem::path& data_dir);

}  // namespace nl
