// Shadows on the shipped level: at quality 3 the sun's shadow map puts the
// player's car's shadow on the road; at quality 1 (no map) a soft patch of
// shade lies under it instead. Both seen from the chase camera behind the car
// at the start of career level 1, the car standing in the middle of the view.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/window_shot.hpp"

namespace nl::test {
namespace {

namespace fs = std::filesystem;

constexpr int kW = 1280, kH = 720;

Shot level_start(int memory_mb) {
  return shoot_window(fs::path(NL_SOURCE_DIR) / "data", kW, kH, {"--seed", "7", "--memory-mb", std::to_string(memory_mb)},
                      "pref-int Season_Level 0\npref-int Mode 0\npref-int \"Selected Level\" 1\nscene Level1\nframes 30\n"
                      // The HUD off, so that only the scene shows around the car.
                      "set Canvas active false\nframes 1\n");
}

double brightness(const Shot& s, int x0, int y0, int x1, int y1) {
  double sum = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Rgb c = s.at(x, y);
      sum += c.r + c.g + c.b;
    }
  return sum / (3.0 * (x1 - x0) * (y1 - y0));
}

TEST(Shadows, UnderTheCarTheRoadIsDarkerThanBesideIt) {
  struct Case {
    int memory_mb;  // the level's start picks quality 1 up to 3100 MB, 3 above
    const char* what;
    double at_most;  // the road under the car's back, as a share of the road beside it
  };
  const Case cases[] = {{8000, "the shadow map's shadow", 0.6}, {2000, "the soft patch of shade", 0.85}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Shot s = level_start(c.memory_mb);
    if (s.no_gl()) GTEST_SKIP() << "no GL context here: " << s.err;
    ASSERT_EQ(s.status, 0) << s.err;
    ASSERT_EQ(s.w, kW);
    // The road just behind the car's back, in the middle, and the bare road left of the car on the same rows.
    const double under = brightness(s, 600, 660, 680, 676), beside = brightness(s, 440, 660, 480, 676);
    const Rgb road = s.at(460, 668);
    EXPECT_TRUE(road.r > 40 && road.r < 120 && road.b > road.r) << "no bare road beside the car: " << road.r << ","
                                                                  << road.g << "," << road.b;
    EXPECT_LT(under, beside * c.at_most) << "under the car " << under << ", beside it " << beside;
  }
}

}  // namespace
}  // namespace nl::test
