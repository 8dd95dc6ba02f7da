// The window's frame-rate cap over real time: a short windowed run cannot
// present its frames faster than the cap allows (a lower bound only, so a
// loaded machine cannot make it fail), and the log says which cap held.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "app/app_test_util.hpp"

namespace nl::test {
namespace {

struct CappedRun {
  int status = -1;
  double seconds = 0;
  std::string log;
};

CappedRun run_window(const std::string& args) {
  TempDir dir;
  const auto start = std::chrono::steady_clock::now();
  const Outcome o = run_binary("--frames 21 --data-dir '" + (dir / "data").string() + "' " + args,
                               "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0");
  CappedRun r;
  r.status = o.status;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::stringstream log;
  log << std::ifstream(dir / "data" / "nitrolane.log").rdbuf();
  r.log = log.str();
  return r;
}

TEST(FrameCap, HoldsInAWindowRun) {
  struct Case {
    const char* args;
    double at_least_seconds;  // 20 presented frames: 19 periods
    const char* logged;
  };
  const Case cases[] = {
      {"--max-fps 20", 19.0 / 20, "frame rate capped at 20 fps (--max-fps)"},
      // The offscreen driver's display has no refresh rate.
      {"", 19.0 / 60, "frame rate capped at 60 fps (the display does not say its refresh rate)"},
      {"--max-fps 0", 0, "no frame-rate cap"},
      {"--no-vsync", 0, "no frame-rate cap"},
      {"--no-vsync --max-fps 25", 19.0 / 25, "frame rate capped at 25 fps (--max-fps)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const CappedRun r = run_window(c.args);
    if (r.status == 2 && r.log.empty()) GTEST_SKIP() << "no window here";
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_GE(r.seconds, c.at_least_seconds);
    EXPECT_NE(r.log.find(c.logged), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("20 frames presented"), std::string::npos) << r.log;
  }
}

}  // namespace
}  // namespace nl::test
