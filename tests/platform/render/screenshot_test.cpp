// What the window shows, from the built program's screenshots under a
// software GL context: the sky, the meshes where the camera puts them, and
// the UI (a label, a half-filled bar, a picture the right way up, no
// disabled or inactive images).
// Pixels are sampled where each thing must be; whole images are never compared.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/render/window_shot.hpp"

namespace nl::test {
namespace {

namespace fs = std::filesystem;

const fs::path kFixture = fs::path(NL_SOURCE_DIR) / "tests/fixtures/render";
constexpr int kW = 640, kH = 360;

class Scratch {
 public:
  Scratch() {
    std::string t = (fs::path(testing::TempDir()) / "nl-render-XXXXXX").string();
    if (!mkdtemp(t.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = t;
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

/// Runs the program in an offscreen window on the fixture content with
/// `extra` arguments and reads back its screenshot.
Shot run_and_shoot(const std::vector<std::string>& extra, const std::string& script = "") {
  Scratch s;
  const fs::path png = s.dir() / "shot.png";
  std::string cmd = "env SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 " + shell_quote(NL_BINARY) +
                    " --data-dir " + shell_quote((s.dir() / "data").string()) + " --content " + shell_quote(kFixture.string()) +
                    " --size " + std::to_string(kW) + "x" + std::to_string(kH) + " --no-vsync --screenshot " +
                    shell_quote(png.string());
  if (!script.empty()) {
    std::ofstream(s.dir() / "script") << script;
    cmd += " --script " + shell_quote((s.dir() / "script").string());
  }
  for (const auto& a : extra) cmd += " " + shell_quote(a);
  cmd += " >/dev/null 2>" + shell_quote((s.dir() / "err").string());
  const int raw = std::system(cmd.c_str());
  Shot shot;
  shot.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::stringstream err;
  err << std::ifstream(s.dir() / "err").rdbuf();
  shot.err = err.str();
  int n = 0;
  if (unsigned char* data = stbi_load(png.c_str(), &shot.w, &shot.h, &n, 3)) {
    shot.px.assign(data, data + static_cast<std::size_t>(shot.w) * static_cast<std::size_t>(shot.h) * 3);
    stbi_image_free(data);
  }
  return shot;
}

bool near(Rgb a, Rgb b, int tol) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// The fixture's sky material, zenith and horizon alike: (0.2, 0.4, 0.9).
const Rgb kSky{51, 102, 230};

struct Sample {
  const char* what;
  int x, y;
  std::function<bool(Rgb)> ok;
};

bool is_sky(Rgb c) { return near(c, kSky, 14); }
bool is_blue(Rgb c) { return c.b > 150 && c.r < 90 && c.g < 130; }
// Below the horizon the sky is the fog's colour (yellow here): land too far to draw.
bool is_far_land(Rgb c) { return c.r > 180 && c.g > 180 && c.b < 90; }
bool is_red(Rgb c) { return c.r > 150 && c.g < 40 && c.b < 40; }
bool is_green(Rgb c) { return c.g > 120 && c.r < 40 && c.b < 40; }
bool is_yellow(Rgb c) { return c.r > 220 && c.g > 220 && c.b < 40; }
bool is_cyan(Rgb c) { return c.r < 40 && c.g > 220 && c.b > 220; }

void expect_samples(const Shot& shot, const std::vector<Sample>& samples) {
  for (const Sample& s : samples) {
    const Rgb c = shot.at(s.x, s.y);
    EXPECT_TRUE(s.ok(c)) << s.what << " at (" << s.x << ", " << s.y << ") is " << c.r << "," << c.g << "," << c.b;
  }
}

#define SKIP_WITHOUT_GL(shot)                                                          \
  if ((shot).status == 2 && (shot).err.find("cannot open a window") != std::string::npos) \
  GTEST_SKIP() << "no GL context here: " << (shot).err

TEST(Screenshot, SceneAndUiWhereTheyMustBe) {
  const Shot shot = run_and_shoot({"--frames", "3"});
  SKIP_WITHOUT_GL(shot);
  ASSERT_EQ(shot.status, 0) << shot.err;
  ASSERT_EQ(shot.w, kW);
  ASSERT_EQ(shot.h, kH);
  expect_samples(shot, {
                           {"sky left of the box", 40, 180, is_sky},
                           {"sky above the box", 320, 80, is_sky},
                           {"the red box in the middle", 320, 180, is_red},
                           // The ball sits at +x: the right of the screen, not the left.
                           {"the green ball on the right", 506, 180, is_green},
                           {"sky where a mirrored ball would be", 134, 180, is_sky},
                           {"the filled half of the bar", 60, 340, is_yellow},
                           {"the unfilled half of the bar", 160, 340, is_blue},
                           // The picture's top half is yellow and its bottom half cyan.
                           {"the top of the picture", 605, 310, is_yellow},
                           {"the bottom of the picture", 605, 342, is_cyan},
                           {"the disabled image is not drawn", 35, 35, is_sky},
                           {"the inactive image is not drawn", 605, 35, is_sky},
                       });
  // The label: white glyphs inside its rect at the top centre, none below it.
  int white_in = 0, white_below = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const Rgb c = shot.at(x, y);
      if (c.r < 200 || c.g < 200 || c.b < 200) continue;
      if (x >= 170 && x < 470 && y >= 10 && y < 50) ++white_in;
      else ++white_below;
    }
  EXPECT_GT(white_in, 100) << "the label \"HELLO\" is not drawn";
  EXPECT_EQ(white_below, 0) << "white pixels outside the label";
}

TEST(Screenshot, TakenWhereAWindowedScriptEnds) {
  const Shot shot = run_and_shoot({}, "frames 2\nset Canvas/Bar fill_amount 1\nset Box active false\nframes 1\n");
  SKIP_WITHOUT_GL(shot);
  ASSERT_EQ(shot.status, 0) << shot.err;
  ASSERT_EQ(shot.w, kW);
  expect_samples(shot, {
                           {"the bar filled by the script", 160, 340, is_yellow},
                           {"sky where the deactivated box was", 320, 180, is_sky},
                       });
}

// A scatter draws its prefab's parts at every placement, turned and sized by
// it; one past the fog's end is left out (sky there, not the fog's yellow).
TEST(Screenshot, ScatterDrawsItsPrefabAtEachPlacement) {
  const Shot shot = run_and_shoot({}, "scene Scatter\nframes 2\n");
  SKIP_WITHOUT_GL(shot);
  ASSERT_EQ(shot.status, 0) << shot.err;
  ASSERT_EQ(shot.w, kW);
  expect_samples(shot, {
                           {"the left copy's body", 225, 212, is_red},
                           {"the left copy's body, towards its edge", 214, 212, is_red},
                           {"the left copy's top", 226, 164, is_green},
                           {"the right copy's body", 418, 212, is_red},
                           // Turned a quarter: its narrow side faces the camera.
                           {"beside the turned right copy", 430, 212, is_far_land},
                           {"between the near copies", 320, 212, is_far_land},
                           {"the far, three times larger copy's body", 320, 170, is_red},
                           {"the far copy's top", 320, 123, is_green},
                           {"where the copy past the fog's end stands", 356, 176, is_sky},
                           {"above the pillars", 320, 60, is_sky},
                       });
}

}  // namespace
}  // namespace nl::test
