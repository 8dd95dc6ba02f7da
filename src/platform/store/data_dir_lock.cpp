/*
 * Keeps the users of a data dir apart with flock on one lock file. Both lock functions open the
 * file, hand the descriptor to a DataDirLock and then try non-blocking locks, pausing between
 * tries until a deadline. The lock lasts as long as the DataDirLock moved into the Result, so the
 * caller must keep that object alive.
 */
#include "platform/store/data_dir_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace nl {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kRetry = std::chrono::milliseconds(10);

// Retries only when a signal interrupts the call, and leaves errno for the caller, where
// EWOULDBLOCK means the lock is held elsewhere.
bool try_flock(int fd, int op) {
  for (;;) {
    if (::flock(fd, op | LOCK_NB) == 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

fs::path lock_file(const fs::path& data_dir) { return data_dir / "nitrolane.lock"; }

std::string busy_message(const fs::path& data_dir) { return "another Nitro Lane is using " + data_dir.string(); }

DataDirLock& DataDirLock::operator=(DataDirLock&& o) noexcept {
  // Self-assignment must not close the descriptor it keeps. Closing the old one drops its lock,
  // and -1 in the source stops its destructor from closing the one moved here.
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

DataDirLock::~DataDirLock() {
  if (fd_ >= 0) ::close(fd_);
}

DataDirLock::Result DataDirLock::lock_for_game(const fs::path& data_dir, std::chrono::milliseconds reader_wait) {
  Result r;
  const fs::path file = lock_file(data_dir);
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  // A read-only dir or store still plays (unsaved, and said so): the lock then only guards what can be read.
  if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    r.error = "cannot open the lock file " + file.string() + ": " + std::strerror(errno);
    return r;
  }
  // From here each return closes the descriptor, and with it drops a shared lock joined below,
  // unless held is moved into the result.
  DataDirLock held(fd);
  const auto give_up = Clock::now() + reader_wait;
  for (;;) {
    if (try_flock(fd, LOCK_EX)) break;
    if (errno != EWOULDBLOCK) {
      r.error = "cannot lock " + file.string() + ": " + std::strerror(errno);
      return r;
    }
    // Held: a shared lock that can be joined means readers, which are gone soon; otherwise a game.
    if (!try_flock(fd, LOCK_SH) || Clock::now() >= give_up) {
      r.outcome = Outcome::Busy;
      return r;
    }
    ::flock(fd, LOCK_UN);
    // The probe's shared lock was dropped first, so this pause keeps nobody else out.
    std::this_thread::sleep_for(kRetry);
  }
  r.outcome = Outcome::Locked;
  r.lock.emplace(std::move(held));
  return r;
}

DataDirLock::Result DataDirLock::lock_for_reading(const fs::path& data_dir, std::chrono::milliseconds wait) {
  Result r;
  const fs::path file = lock_file(data_dir);
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) {
      r.outcome = Outcome::Locked;  // no game has run here: nothing to keep out
      return r;
    }
    r.error = "cannot open the lock file " + file.string() + ": " + std::strerror(errno);
    return r;
  }
  DataDirLock held(fd);
  const auto give_up = Clock::now() + wait;
  // The lock is tried before the deadline is looked at, so a wait of zero still takes a free lock.
  while (!try_flock(fd, LOCK_SH)) {
    if (errno != EWOULDBLOCK) {
      r.error = "cannot lock " + file.string() + ": " + std::strerror(errno);
      return r;
    }
    if (Clock::now() >= give_up) {
      r.outcome = Outcome::Busy;
      return r;
    }
    std::this_thread::sleep_for(kRetry);
  }
  r.outcome = Outcome::Locked;
  r.lock.emplace(std::move(held));
  return r;
}

}  // namespace nl
