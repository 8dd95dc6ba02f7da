#pragma once
// A data dir belongs to one running game. Each process reads the store at
// start and writes whole values back, so two games on one dir would undo
// each other's progress; a game holds an exclusive lock (flock on a lock
// file beside the store) for as long as it runs, and a reader (--prefs) a
// shared one while it reads. The kernel drops the lock when the process
// ends, however it ends.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace nl {

/// The lock file inside a data dir.
std::filesystem::path lock_file(const std::filesystem::path& data_dir);

class DataDirLock {
 public:
  enum class Outcome { Locked, Busy, Error };
  struct Result;

  /// The game's lock, taken without waiting on another game. A reader that
  /// holds the dir for a moment is waited for, up to `reader_wait`.
  static Result lock_for_game(const std::filesystem::path& data_dir,
                              std::chrono::milliseconds reader_wait = std::chrono::milliseconds(2000));
  /// A reader's lock, waited for up to `wait`; Busy when a game holds the dir.
  /// Creates no file: a dir without a lock file has no game in it.
  static Result lock_for_reading(const std::filesystem::path& data_dir,
                                 std::chrono::milliseconds wait = std::chrono::milliseconds(500));

  DataDirLock(DataDirLock&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  DataDirLock& operator=(DataDirLock&& o) noexcept;
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;
  ~DataDirLock();

 private:
  explicit DataDirLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

struct DataDirLock::Result {
  Outcome outcome = Outcome::Error;
  std::optional<DataDirLock> lock;  // set when Locked
  std::string error;                // why, when Error
};

/// What a second game on a dir says: "another Nitro Lane is using DIR".
std::string busy_message(const std::filesystem::path& data_dir);

}  // namespace nl
