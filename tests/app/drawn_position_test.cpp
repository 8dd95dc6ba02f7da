// The shipped level at 144 frames a second, seen through the console: the
// rival is drawn a little further on every frame while its stepped position
// (what the game reads) stands still on most frames.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/app_test_util.hpp"

namespace {

using nl::test::run_console_script;
using nl::test::ScriptRun;

TEST(DrawnPosition, TheRivalMovesOnEveryFrameAt144HzWhileItsStepsRepeat) {
  std::string script =
      "pref-int \"Mode\" 0\n"
      "pref-int \"Selected Level\" 1\n"
      "scene Level1\n"
      "seconds 6\n";  // the countdown, then three seconds of the rival driving off
  constexpr int kFrames = 30;
  for (int i = 0; i < kFrames; ++i)
    script += "frames 1\nprint-drawn Levels/Level1/Opponent\nprint Levels/Level1/Opponent local_position\n";
  ScriptRun r = run_console_script(script, "--frame-hz 144");
  ASSERT_EQ(r.status, 0) << r.raw;
  ASSERT_EQ(r.lines.size(), 2u * kFrames) << r.raw;
  EXPECT_EQ(r.lines[0].at("target"), "Levels/Level1/Opponent");

  int repeats = 0;
  for (int i = 1; i < kFrames; ++i) {
    const auto& drawn = r.lines[2 * i].at("position");
    const auto& drawn_before = r.lines[2 * (i - 1)].at("position");
    const double moved = drawn[2].get<double>() - drawn_before[2].get<double>();
    // The rival drives up the road (+z) at some 50 km/h: about 0.1 m a frame.
    EXPECT_GT(moved, 0.03) << "frame " << i << "\n" << r.raw;
    if (r.lines[2 * i + 1].at("value") == r.lines[2 * i - 1].at("value")) ++repeats;
  }
  // 50 steps a second: about two frames in three run none.
  EXPECT_GE(repeats, 15) << r.raw;
}

TEST(DrawnPosition, FrameHzSetsTheLengthOfAFixedFrame) {
  ScriptRun r = run_console_script("frames 30\nprint-time\n", "--frame-hz 120");
  ASSERT_EQ(r.status, 0) << r.raw;
  ASSERT_EQ(r.lines.size(), 1u) << r.raw;
  // The scene's own first frame, then thirty.
  EXPECT_EQ(r.lines[0].at("frame"), 31);
  EXPECT_NEAR(r.lines[0].at("real_time").get<double>(), 31.0 / 120, 1e-9);
}

}  // namespace
