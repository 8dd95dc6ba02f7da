// Two games on one data dir: the second is refused, the first keeps what it saved.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app_test_util.hpp"
#include "faults/child_process.hpp"
#include "platform/store/data_dir_lock.hpp"

namespace nl::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

// True once some process holds the dir's lock for a game.
bool game_holds(const fs::path& dir) {
  int fd = ::open(lock_file(dir).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

TEST(TwoGames, TheSecondOnADirIsRefusedAtOnceAndTheFirstKeepsItsProgress) {
  TempDir t;
  const fs::path data = t / "data";
  const std::string content = NL_SOURCE_DIR "/data";
  // The first game runs a script it reads from a pipe, so it stays up until the test lets it go.
  const fs::path pipe = t / "script";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  Child first(program_argv({"--headless", "--data-dir", data, "--content", content, "--script", pipe}), true);
  ASSERT_TRUE(first.started());
  int feed = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(feed, 0);
  const std::string award = "pref-int XP 2200\npref-int \"Levels Unlocked\" 2\n";
  ASSERT_EQ(::write(feed, award.data(), award.size()), static_cast<ssize_t>(award.size()));
  for (int i = 0; i < 1000 && !game_holds(data); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(game_holds(data));

  struct Second {
    const char* name;
    std::vector<std::string> args;
  };
  const Second seconds[] = {
      {"headless autoplay", {"--headless", "--autoplay", "career", "--level", "1"}},
      {"console script", {"--headless", "--script", "-"}},
      {"windowed (no display for the box)", {"--frames", "5"}},
  };
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  const char* display = std::getenv("DISPLAY");
  std::string saved_display = display ? display : "";
  ::unsetenv("DISPLAY");
  for (const Second& s : seconds) {
    SCOPED_TRACE(s.name);
    std::vector<std::string> args = s.args;
    args.insert(args.end(), {"--data-dir", data.string(), "--content", content});
    auto started = std::chrono::steady_clock::now();
    ChildRun r = run_program(args);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err, "nitrolane: another Nitro Lane is using " + data.string() + "\n");
    EXPECT_EQ(r.out, "");
  }
  ::unsetenv("SDL_VIDEODRIVER");
  if (display) ::setenv("DISPLAY", saved_display.c_str(), 1);

  // A reader does not wait on the running game, and sees what it committed.
  for (int i = 0; i < 500; ++i) {
    ChildRun p = run_program({"--prefs", "--data-dir", data.string()});
    if (p.out.find("\"XP\":2200") != std::string::npos) break;
    std::this_thread::sleep_for(10ms);
  }
  ChildRun during = run_program({"--prefs", "--data-dir", data.string()});
  EXPECT_EQ(during.exit_code, 0) << during.err;
  EXPECT_THAT(during.out, HasSubstr("\"XP\":2200"));

  ::close(feed);  // the script ends, and the first game with it
  ChildRun r = first.finish();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  ChildRun after = run_program({"--prefs", "--data-dir", data.string()});
  EXPECT_THAT(after.out, HasSubstr("\"Levels Unlocked\":2"));
  EXPECT_THAT(after.out, HasSubstr("\"XP\":2200"));
  // The refused games wrote nothing, not even a line in the first game's log.
  std::ifstream log(data / "nitrolane.log");
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  std::size_t starts = 0;
  for (std::size_t at = text.find(" starting; data dir "); at != std::string::npos;
       at = text.find(" starting; data dir ", at + 1))
    ++starts;
  EXPECT_EQ(starts, 1u);
  // Once it has gone, the dir is free again.
  EXPECT_EQ(run_program({"--headless", "--frames", "2", "--data-dir", data.string(), "--content", content}).exit_code,
            0);
}

}  // namespace
}  // namespace nl::test
