#include "platform/store/data_dir.hpp"

#include <cstdlib>

namespace nl {

std::filesystem::path default_data_dir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
    return std::filesystem::path(xdg) / "nitrolane";
  }
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "nitrolane";
  return std::filesystem::path(".") / "nitrolane-data";
}

std::filesystem::path prefs_file(const std::filesystem::path& data_dir) {
  return data_dir / "prefs.sqlite3";
}

}  // namespace nl
