/*
 * Works out default paths from the environment; it creates nothing and does not check that the
 * directories exist.
 */
#include "platform/store/data_dir.hpp"

#include <cstdlib>

namespace nl {

namespace {
std::filesystem::path xdg_dir(const char* variable, const std::filesystem::path& under_home, const char* last_resort) {
  const char* xdg = std::getenv(variable);
  // getenv gives null for an unset variable, so that is tested before the text is read. A relative
  // value such as "data" falls through to HOME.
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
    return std::filesystem::path(xdg) / "nitrolane";
  }
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / under_home / "nitrolane";
  return std::filesystem::path(".") / last_resort;
}
}  // namespace

std::filesystem::path default_data_dir() {
  return xdg_dir("XDG_DATA_HOME", std::filesystem::path(".local") / "share", "nitrolane-data");
}

std::filesystem::path default_config_dir() { return xdg_dir("XDG_CONFIG_HOME", ".config", "nitrolane-config"); }

std::filesystem::path prefs_file(const std::filesystem::path& data_dir) {
  return data_dir / "prefs.sqlite3";
}

}  // namespace nl
