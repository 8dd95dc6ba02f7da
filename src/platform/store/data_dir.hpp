#pragma once
// Where saves and logs live when --data-dir is not given.
#include <filesystem>

namespace nl {

/// $XDG_DATA_HOME/nitrolane, else $HOME/.local/share/nitrolane, else
/// ./nitrolane-data. Empty or relative XDG_DATA_HOME is ignored, as the XDG
/// base directory rules say.
std::filesystem::path default_data_dir();

/// The preference store's file inside a data dir.
std::filesystem::path prefs_file(const std::filesystem::path& data_dir);

}  // namespace nl
