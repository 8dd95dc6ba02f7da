#pragma once
// One run's set-up, shared by every way of running: the data dir with its
// store and log file, the checked content root, and an engine holding both.
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/options.hpp"
#include "platform/engine/engine.hpp"
#include "platform/physics/bullet_world.hpp"
#include "platform/render/headless_screen.hpp"
#include "platform/store/data_dir_lock.hpp"
#include "platform/store/memory_prefs.hpp"
#include "platform/store/sqlite_prefs.hpp"
#include "replays/replay_recorder.hpp"

namespace nl::app {

/// Bad input found before the first frame; what() is the line for stderr and the run exits 2.
class StartupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Another game is running on the data dir; what() is the line for stderr.
class DataDirBusy : public StartupError {
 public:
  DataDirBusy(const std::string& line, std::string message) : StartupError(line), message(std::move(message)) {}
  /// The text without the program's name, for a message box.
  std::string message;
};

struct Session {
  std::filesystem::path data_dir;
  std::optional<DataDirLock> dir_lock;  // first in, last out: held while anything can write to the dir
  std::unique_ptr<SqlitePrefs> prefs;
  /// A replay's store: what the level found, kept in memory, so the saved game is never touched.
  std::unique_ptr<MemoryPrefs> replay_prefs;
  bool memory_overridden = false;  // --memory-mb is process-wide: undone when the run ends
  /// Headless runs: the window of --size that the pointer meets (outlives the engine).
  std::unique_ptr<HeadlessScreen> screen;
  std::unique_ptr<Engine> engine;  // declared late: destroyed before the store it writes to
  std::unique_ptr<physics::BulletWorld> physics;  // destroyed before its engine
  /// Records the levels played (none in a replay).
  std::unique_ptr<replays::Recorder> recorder;

  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();
};

/// Creates and locks the data dir (DataDirBusy when another game holds it),
/// opens its store and log file, opens the content root and builds every
/// scene of its build list once to check it, then makes the engine. Throws
/// StartupError.
std::unique_ptr<Session> open_session(const RunOptions& o);

/// Loads build index 0 between frames. Throws StartupError.
void load_first_scene(Session& s);

/// Lowers the stderr log level when NL_QUIET=1 (the test runner sets it).
void apply_quiet_env();

}  // namespace nl::app
