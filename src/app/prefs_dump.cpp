#include <ostream>

#include "app/app.hpp"
#include "platform/store/data_dir.hpp"
#include "platform/store/prefs_json.hpp"
#include "platform/store/sqlite_prefs.hpp"

namespace nl::app {

int print_prefs(const RunOptions& o, std::ostream& out, std::ostream& err) {
  std::filesystem::path file = prefs_file(o.data_dir ? *o.data_dir : default_data_dir());
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    // Looking must not create a store (or the data dir) that was not there.
    out << "{}\n";
    return 0;
  }
  auto prefs = SqlitePrefs::open(file);
  if (prefs->in_memory()) {
    err << "nitrolane: cannot read the store " << file.string() << '\n';
    return 2;
  }
  out << prefs_to_json(prefs->all()) << '\n';
  return 0;
}

}  // namespace nl::app
