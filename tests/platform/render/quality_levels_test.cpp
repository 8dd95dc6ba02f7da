// What each quality level changes on screen, from the built program's
// screenshots of one fixture scene drawn at all six levels: how far the fog
// lets the eye see, how many scenery copies stand, how textures far away are
// filtered, how smooth edges are (multisampling, render scale). The UI and
// the bare sky are the same pixels at every level. And the level the game
// sets at a level's start by the device's memory is the one the window draws.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/render/window_shot.hpp"

namespace nl::test {
namespace {

namespace fs = std::filesystem;

constexpr int kW = 640, kH = 360;
const fs::path kFixture = fs::path(NL_SOURCE_DIR) / "tests/fixtures/render";

Shot at_level(int level) {
  return shoot_window(kFixture, kW, kH, {}, "scene Quality\nquality " + std::to_string(level) + "\nframes 2\n");
}

// A red marker box against the blue sky, seen through the yellow fog.
enum class Seen { Sky, Clear, Mist, Fog };
const char* name(Seen s) {
  switch (s) {
    case Seen::Sky: return "sky";
    case Seen::Clear: return "clear red";
    case Seen::Mist: return "red in the fog";
    case Seen::Fog: return "all fog";
  }
  return "?";
}
bool is(Seen s, Rgb c) {
  switch (s) {
    case Seen::Sky: return std::abs(c.r - 51) <= 14 && std::abs(c.g - 102) <= 14 && std::abs(c.b - 224) <= 14;
    case Seen::Clear: return c.r > 100 && c.g < 12 && c.b < 12;
    case Seen::Mist: return c.r > 100 && c.g >= 25 && c.r - c.g >= 30 && c.b < 40;
    case Seen::Fog: return c.r > 200 && c.g > 200 && c.b < 40;
  }
  return false;
}

// The markers' middles: 19, 30, 38, 68 and 80 m ahead.
constexpr int kMarkerX[] = {80, 200, 320, 440, 560};
constexpr int kMarkerY = 88;

/// Runs of scenery-copy green along the row of twenty copies.
int copies(const Shot& s) {
  int runs = 0;
  bool in = false;
  for (int x = 0; x < kW; ++x) {
    const Rgb c = s.at(x, 180);
    // Lit or turned from the sun, a copy is some green; the sky is blue and the fog yellow.
    const bool green = c.g > 40 && c.g > c.r + 30 && c.g > c.b + 30;
    runs += green && !in ? 1 : 0;
    in = green;
  }
  return runs;
}

/// How much the far end of the finely checkered floor flickers between black and white.
double floor_spread(const Shot& s) {
  double sum = 0, sq = 0;
  int n = 0;
  for (int y = 290; y < 330; ++y)
    for (int x = 420; x < 600; ++x) {
      const Rgb c = s.at(x, y);
      const double l = (c.r + c.g + c.b) / 3.0;
      sum += l;
      sq += l * l;
      ++n;
    }
  const double mean = sum / n;
  return std::sqrt(std::max(0.0, sq / n - mean * mean));
}

/// Distinct colours around the tilted box: its flat faces and the sky, plus
/// whatever smoothing or stretching mixes along its edges.
std::size_t edge_shades(const Shot& s) {
  std::set<std::tuple<int, int, int>> seen;
  for (int y = 100; y < 168; ++y)
    for (int x = 85; x < 172; ++x) {
      const Rgb c = s.at(x, y);
      seen.insert({c.r, c.g, c.b});
    }
  return seen.size();
}

bool same_pixels(const Shot& a, const Shot& b, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (!(a.at(x, y) == b.at(x, y))) return false;
  return true;
}

/// Pixels of the whole picture that differ by more than `tolerance` in a channel.
int differing(const Shot& a, const Shot& b, int tolerance) {
  int n = 0;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x) {
      const Rgb p = a.at(x, y), q = b.at(x, y);
      n += std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance || std::abs(p.b - q.b) > tolerance;
    }
  return n;
}

TEST(QualityLevels, EachLevelChangesWhatItsRowOfTheTableSays) {
  struct Case {
    int level;
    Seen markers[5];
    int copies;
    bool flickering_floor;
    bool smooth_edges;
  };
  // Fog 40 to 60 m at level 3, times 0.4, 0.6, 0.8, 1, 1.25, 1.5; a shape
  // wholly past the fog's end is not drawn (sky), one reaching into it is.
  const Case cases[] = {
      {0, {Seen::Mist, Seen::Sky, Seen::Sky, Seen::Sky, Seen::Sky}, 7, true, true},
      {1, {Seen::Clear, Seen::Mist, Seen::Fog, Seen::Sky, Seen::Sky}, 10, false, true},
      {2, {Seen::Clear, Seen::Clear, Seen::Mist, Seen::Sky, Seen::Sky}, 16, false, true},
      {3, {Seen::Clear, Seen::Clear, Seen::Clear, Seen::Sky, Seen::Sky}, 20, false, false},
      {4, {Seen::Clear, Seen::Clear, Seen::Clear, Seen::Mist, Seen::Fog}, 20, false, true},
      {5, {Seen::Clear, Seen::Clear, Seen::Clear, Seen::Mist, Seen::Mist}, 20, false, true},
  };
  std::vector<Shot> shots;
  for (const Case& c : cases) {
    shots.push_back(at_level(c.level));
    const Shot& s = shots.back();
    if (s.no_gl()) GTEST_SKIP() << "no GL context here: " << s.err;
    ASSERT_EQ(s.status, 0) << s.err;
    ASSERT_EQ(s.w, kW);
    SCOPED_TRACE("quality " + std::to_string(c.level));
    for (int m = 0; m < 5; ++m) {
      const Rgb px = s.at(kMarkerX[m], kMarkerY);
      EXPECT_TRUE(is(c.markers[m], px)) << "marker " << m << " should be " << name(c.markers[m]) << ", is " << px.r
                                        << "," << px.g << "," << px.b;
    }
    EXPECT_EQ(copies(s), c.copies) << "scenery copies drawn";
    if (c.flickering_floor) EXPECT_GT(floor_spread(s), 15) << "no mipmaps: the far floor flickers";
    else EXPECT_LT(floor_spread(s), 5) << "mipmapped: the far floor is an even grey";
    // Level 3 draws at full size with one sample: only the faces' and the sky's own colours.
    if (c.smooth_edges) EXPECT_GT(edge_shades(s), 20u) << "edges mixed with what is behind them";
    else EXPECT_LE(edge_shades(s), 8u) << "hard edges";
  }
  // Nothing else changes: the UI panel with its label, and the bare sky in the corners.
  for (std::size_t i = 0; i < shots.size(); ++i) {
    EXPECT_TRUE(same_pixels(shots[i], shots[3], 250, 0, 390, 30)) << "the UI differs at quality " << i;
    EXPECT_TRUE(same_pixels(shots[i], shots[3], 0, 0, 40, 40)) << "the sky differs at quality " << i;
    EXPECT_TRUE(same_pixels(shots[i], shots[3], 600, 0, 640, 40)) << "the sky differs at quality " << i;
  }
}

// The level's start sets quality 1 on a device with at most 3100 MB and 3
// otherwise: the window draws what a script setting that level draws, and the
// two differ. The game's own level, seeded, so both runs draw the same frames.
TEST(QualityLevels, LevelStartByMemoryIsWhatTheWindowDraws) {
  const fs::path data = fs::path(NL_SOURCE_DIR) / "data";
  const std::string start = "pref-int Mode 0\npref-int \"Selected Level\" 1\nscene Level1\nframes 30\n";
  auto shot = [&](int memory_mb, const std::string& then) {
    return shoot_window(data, kW, kH, {"--seed", "7", "--memory-mb", std::to_string(memory_mb)},
                        start + then + "frames 2\n");
  };
  const Shot low = shot(3100, ""), high = shot(3101, ""), high_set_low = shot(3101, "quality 1\n");
  if (low.no_gl()) GTEST_SKIP() << "no GL context here: " << low.err;
  for (const Shot* s : {&low, &high, &high_set_low}) {
    ASSERT_EQ(s->status, 0) << s->err;
    ASSERT_EQ(s->w, kW);
  }
  // Where the fogged ground meets the sky at the far plane, a pixel's depth
  // sits so close to the sky's that it may tip either way from run to run: a
  // band of a few rows on the horizon. Nothing else may differ.
  EXPECT_LT(differing(low, high_set_low, 1), kW * 4) << "3100 MB does not draw quality 1";
  EXPECT_GT(differing(low, high, 8), kW * kH / 50) << "3100 and 3101 MB draw alike";
}

}  // namespace
}  // namespace nl::test
