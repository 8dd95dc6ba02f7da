#pragma once
// A note, in the user's cache directory, that a content directory's scenes
// passed the start-up check. While the same build reads the same bytes from
// every file that check read (the build list, each scene, each prefab it
// uses), the check would pass again, so start-up may skip it; a change to any
// of them, or another build of the game, and the check runs as before.
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nl {

class SceneCheckRecord {
 public:
  /// The record of `content_root` for the build named `program`, kept in
  /// `dir` (empty: none is kept, and the check always runs), one file per
  /// content dir and executable; saving one leaves the newest eight there.
  SceneCheckRecord(std::filesystem::path dir, const std::filesystem::path& content_root, std::string program);

  /// $XDG_CACHE_HOME/nitrolane, else ~/.cache/nitrolane; empty when neither can be told.
  static std::filesystem::path default_dir();
  /// This build: `version` with the size and time of the running executable.
  static std::string this_program(std::string_view version);

  /// Whether a record says the check passed on exactly the files there now.
  bool current() const;
  /// Notes that the check passed on these files (path, bytes read); the build
  /// list is added. A record that cannot be written costs the next start a check, nothing more.
  void save(const std::vector<std::pair<std::filesystem::path, std::string_view>>& files) const;

  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  std::filesystem::path build_list_;
  std::string program_;
};

}  // namespace nl
