#include <optional>
#include <ostream>

#include "app/app.hpp"
#include "platform/store/data_dir.hpp"
#include "platform/store/data_dir_lock.hpp"
#include "platform/store/prefs_json.hpp"
#include "platform/store/sqlite_prefs.hpp"

namespace nl::app {

namespace {

// The nearest part of `dir` that exists, when it is not a directory: no
// store can be there, and printing {} would read as "nothing saved yet".
std::optional<std::filesystem::path> blocking_file(const std::filesystem::path& dir) {
  std::error_code ec;
  for (std::filesystem::path p = dir; !p.empty(); p = p.parent_path()) {
    auto st = std::filesystem::status(p, ec);
    if (std::filesystem::exists(st)) {
      if (std::filesystem::is_directory(st)) return std::nullopt;
      return p;
    }
    if (p == p.parent_path()) break;
  }
  return std::nullopt;
}

}  // namespace

int print_prefs(const RunOptions& o, std::ostream& out, std::ostream& err) {
  const std::filesystem::path dir = o.data_dir ? *o.data_dir : default_data_dir();
  if (auto blocker = blocking_file(dir)) {
    err << "nitrolane: cannot use the data dir " << dir.string() << ": " << blocker->string()
        << " is not a directory\n";
    return 2;
  }
  std::filesystem::path file = prefs_file(dir);
  std::error_code ec;
  const bool there = std::filesystem::exists(file, ec);
  if (ec) {
    // A dir that cannot be entered may hold a store: {} would read as "nothing saved yet".
    err << "nitrolane: cannot use the data dir " << dir.string() << ": " << ec.message() << '\n';
    return 2;
  }
  if (!there) {
    // Looking must not create a store (or the data dir) that was not there.
    out << "{}\n";
    return 0;
  }
  // A game starting now waits for this read; a game already running keeps its dir, and the
  // store's own locking gives this read the values it has committed.
  DataDirLock::Result reading = DataDirLock::lock_for_reading(dir);
  // A reader: a damaged store is reported and left where it is, for the game to deal with.
  std::string why;
  auto values = SqlitePrefs::read(file, why);
  if (!values) {
    err << "nitrolane: cannot read the store " << file.string() << ": " << why << '\n';
    return 2;
  }
  out << prefs_to_json(*values) << '\n';
  return 0;
}

}  // namespace nl::app
