// The game's own screens in a window, reached by console scripts: the consent
// question, the home screen, the garage with its preview car, and a level in
// each environment. Pixels are sampled where a label, a button, the car, the
// road, the ground or the sky must be; whole images are never compared.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/render/window_shot.hpp"

namespace nl::test {
namespace {

namespace fs = std::filesystem;

/// Runs `script` on the shipped content in a 1280x720 offscreen window and
/// reads back the screenshot taken where it ends.
Shot shoot(const std::string& script) {
  std::string tmpl = (fs::path(testing::TempDir()) / "nl-screens-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return {};
  const fs::path dir = tmpl, png = dir / "shot.png";
  std::ofstream(dir / "script") << script;
  const std::string cmd = "env SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 " + shell_quote(NL_BINARY) +
                          " --content " + shell_quote(std::string(NL_SOURCE_DIR) + "/data") + " --data-dir " +
                          shell_quote((dir / "data").string()) + " --size 1280x720 --script " +
                          shell_quote((dir / "script").string()) + " --screenshot " + shell_quote(png.string()) + " >/dev/null 2>" +
                          shell_quote((dir / "err").string());
  const int raw = std::system(cmd.c_str());
  Shot s;
  s.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::stringstream err;
  err << std::ifstream(dir / "err").rdbuf();
  s.err = err.str();
  int n = 0;
  if (unsigned char* d = stbi_load(png.c_str(), &s.w, &s.h, &n, 3)) {
    s.px.assign(d, d + static_cast<std::size_t>(s.w) * static_cast<std::size_t>(s.h) * 3);
    stbi_image_free(d);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return s;
}

bool white(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }

#define SHOOT_OR_SKIP(var, script)                                                        \
  const Shot var = shoot(script);                                                         \
  if (var.status == 2 && var.err.find("cannot open a window") != std::string::npos)       \
    GTEST_SKIP() << "no GL context here: " << var.err;                                    \
  ASSERT_EQ(var.status, 0) << var.err;                                                    \
  ASSERT_EQ(var.w, 1280);                                                                 \
  ASSERT_EQ(var.h, 720)

TEST(GameScreens, ConsentQuestionWithItsTwoAnswers) {
  SHOOT_OR_SKIP(shot, "frames 5\n");
  EXPECT_GT(shot.count(440, 100, 840, 180, white), 500) << "the title is not drawn";
  const Rgb yes = shot.at(400, 520), no = shot.at(880, 520);
  EXPECT_TRUE(yes.g > yes.r + 60 && yes.g > yes.b + 60) << "Yes is not green: " << yes.r << "," << yes.g << "," << yes.b;
  EXPECT_TRUE(no.r > no.g + 60 && no.r > no.b + 60) << "No is not red: " << no.r << "," << no.g << "," << no.b;
}

TEST(GameScreens, HomeScreenAfterTheLoadingScreen) {
  SHOOT_OR_SKIP(shot, "scene Main_Menu\nframes 90\n");
  const Rgb play = shot.at(500, 290);
  EXPECT_TRUE(play.r > 180 && play.g > 80 && play.g < 150 && play.b < 60)
      << "the Play button is not orange: " << play.r << "," << play.g << "," << play.b;
  EXPECT_GT(shot.count(440, 100, 840, 180, white), 500) << "the title is not drawn";
  EXPECT_GT(shot.count(560, 290, 720, 350, white), 50) << "the Play label is not drawn";
}

TEST(GameScreens, GarageShowsTheSelectedCar) {
  SHOOT_OR_SKIP(shot,
                "scene Main_Menu\nframes 90\npress Canvas/Home/PlayButton\npress Canvas/Mode/CareerCard\nframes 30\n"
                "press Canvas/LevelSelection/Viewport/Content/Level1\npress Canvas/World/Forest\nframes 60\n");
  // Vehicle 0 is painted red; it stands in the middle, between the stats and the Drive button.
  const int red = shot.count(420, 250, 860, 560, [](Rgb c) { return c.r > 90 && c.r > 2 * c.g && c.r > 2 * c.b; });
  EXPECT_GT(red, 20000) << "no red car in the garage";
  EXPECT_GT(shot.count(480, 50, 800, 110, white), 200) << "the vehicle's name is not drawn";
}

TEST(GameScreens, CompletedLevelShowsStarShapedStars) {
  SHOOT_OR_SKIP(shot,
                "pref-int Season_Level 1\npref-int Mode 0\npref-int \"Selected Level\" 1\nscene Level1\nframes 300\n"
                "call GameManager level_complete_dailoug\nframes 300\n");
  auto gold = [](Rgb c) { return c.r > 200 && c.g > 150 && c.b < 90; };
  // The middle star: gold in its middle, the dialog's dark in the corners of its square.
  EXPECT_TRUE(gold(shot.at(640, 250))) << "no star in the middle";
  for (auto [x, y] : {std::pair{596, 202}, std::pair{684, 202}, std::pair{596, 290}, std::pair{684, 290}}) {
    const Rgb c = shot.at(x, y);
    EXPECT_FALSE(gold(c)) << "the star is a square at (" << x << ", " << y << "): " << c.r << "," << c.g << "," << c.b;
  }
}

struct Ground {
  const char* looks;
  std::function<bool(Rgb)> is;
};

TEST(GameScreens, EachEnvironmentHasItsOwnSkyAndGround) {
  // Beside the road the land shows the environment: grass, sand or snow, each
  // unlike the dimmed horizon the sky draws where no ground is.
  const std::array<Ground, 3> grounds{{
      {"green", [](Rgb c) { return c.g > c.r + 25 && c.g > c.b + 25; }},
      {"sand", [](Rgb c) { return c.r > 150 && c.r > c.g + 25 && c.g > c.b + 60; }},
      {"white",
       [](Rgb c) {
         const int lo = std::min({c.r, c.g, c.b}), hi = std::max({c.r, c.g, c.b});
         return lo > 200 && hi - lo < 40;
       }},
  }};
  std::array<Rgb, 3> sky{}, ground{};
  for (int env = 0; env < 3; ++env) {
    SCOPED_TRACE("environment " + std::to_string(env));
    SHOOT_OR_SKIP(shot, "pref-int Season_Level " + std::to_string(env) +
                            "\npref-int Mode 0\npref-int \"Selected Level\" 1\nscene Level1\nframes 30\n");
    sky[static_cast<std::size_t>(env)] = shot.at(300, 160);
    const Rgb s = shot.at(300, 160);
    EXPECT_GT(s.r + s.g + s.b, 400) << "the sky is dark: " << s.r << "," << s.g << "," << s.b;
    EXPECT_GT(shot.count(520, 20, 760, 80, white), 200) << "the timer label is not drawn";
    // The road runs from the bottom left of the chase camera's view: grey asphalt.
    const Rgb road = shot.at(420, 690);
    const int lo = std::min({road.r, road.g, road.b}), hi = std::max({road.r, road.g, road.b});
    EXPECT_TRUE(hi - lo < 20 && lo > 25 && hi < 130) << "no road: " << road.r << "," << road.g << "," << road.b;
    // Most of a sunlit patch left of the road, near the camera (a tree's shadow falls further up).
    const Ground& g = grounds[static_cast<std::size_t>(env)];
    const Rgb c = shot.at(200, 675);
    EXPECT_GT(shot.count(180, 665, 220, 685, g.is), 600)
        << "the ground beside the road is not " << g.looks << ": " << c.r << "," << c.g << "," << c.b;
    ground[static_cast<std::size_t>(env)] = c;
    // Textured, not one flat colour: grass, ripples or drifts vary the patch.
    std::set<std::tuple<int, int, int>> shades;
    for (int y = 665; y < 685; ++y)
      for (int x = 180; x < 220; ++x) shades.insert({shot.at(x, y).r, shot.at(x, y).g, shot.at(x, y).b});
    EXPECT_GT(shades.size(), 4u) << "the ground beside the road is one flat colour";
  }
  auto differ = [](Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30; };
  EXPECT_TRUE(differ(sky[0], sky[1])) << "forest and desert skies look alike";
  EXPECT_TRUE(differ(sky[1], sky[2])) << "desert and snow skies look alike";
  EXPECT_TRUE(differ(sky[0], sky[2])) << "forest and snow skies look alike";
  for (int a = 0; a < 3; ++a)
    for (int b = a + 1; b < 3; ++b)
      EXPECT_TRUE(differ(ground[static_cast<std::size_t>(a)], ground[static_cast<std::size_t>(b)]))
          << "environments " << a << " and " << b << " have grounds alike";
}

}  // namespace
}  // namespace nl::test
