#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "platform/store/data_dir_lock.hpp"

namespace nl::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Outcome = DataDirLock::Outcome;

struct Dir {
  fs::path path = fs::temp_directory_path() / ("nl_lock_" + std::to_string(::getpid()));
  Dir() { fs::create_directories(path); }
  ~Dir() { fs::remove_all(path); }
};

TEST(DataDirLock, OneGameAtATimeAndReadersNeverHoldAGameOffForLong) {
  Dir dir;
  // A reader of a dir no game has used leaves it as it was.
  EXPECT_EQ(DataDirLock::lock_for_reading(dir.path).outcome, Outcome::Locked);
  EXPECT_FALSE(fs::exists(lock_file(dir.path)));

  auto first = DataDirLock::lock_for_game(dir.path);
  ASSERT_EQ(first.outcome, Outcome::Locked) << first.error;
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(DataDirLock::lock_for_game(dir.path).outcome, Outcome::Busy);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s) << "a second game is refused at once";
  EXPECT_EQ(DataDirLock::lock_for_reading(dir.path, 50ms).outcome, Outcome::Busy);

  first.lock.reset();  // the first game ends
  EXPECT_EQ(DataDirLock::lock_for_game(dir.path).outcome, Outcome::Locked);

  // A game starting while a reader reads waits for it, briefly.
  auto reader = DataDirLock::lock_for_reading(dir.path);
  ASSERT_EQ(reader.outcome, Outcome::Locked);
  EXPECT_EQ(DataDirLock::lock_for_reading(dir.path).outcome, Outcome::Locked) << "readers share";
  EXPECT_EQ(DataDirLock::lock_for_game(dir.path, 50ms).outcome, Outcome::Busy);
  std::thread done_reading([&] {
    std::this_thread::sleep_for(100ms);
    reader.lock.reset();
  });
  EXPECT_EQ(DataDirLock::lock_for_game(dir.path, 5s).outcome, Outcome::Locked);
  done_reading.join();
}

}  // namespace
}  // namespace nl::test
