// The interface's theme on the shipped screens in a window: buttons are
// rounded, a held button looks pressed (darker, sunk with its label), and the
// menus stand in the garage's showroom, not on a flat colour.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/render/window_shot.hpp"

namespace nl::test {
namespace {

// The home screen's Settings button: 220x70 centred at (220, 620).
constexpr int kX0 = 110, kY0 = 585, kX1 = 330, kY1 = 655;
const char* kHome = "scene Main_Menu\nseconds 1.5\n";

Shot home(const std::string& more) { return shoot_window(NL_SOURCE_DIR "/data", 1280, 720, {}, kHome + more); }

struct Mean {
  double r = 0, g = 0, b = 0;
};
Mean mean(const Shot& s, int x0, int y0, int x1, int y1) {
  Mean m;
  const double n = static_cast<double>((x1 - x0) * (y1 - y0));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Rgb c = s.at(x, y);
      m.r += c.r / n;
      m.g += c.g / n;
      m.b += c.b / n;
    }
  return m;
}

// The mean row of the label's white pixels in the button.
double label_row(const Shot& s) {
  double sum = 0, n = 0;
  for (int y = kY0; y < kY1 + 6; ++y)
    for (int x = kX0 + 20; x < kX1 - 20; ++x) {
      const Rgb c = s.at(x, y);
      if (c.r > 200 && c.g > 200 && c.b > 200) sum += y, n += 1;
    }
  return n > 0 ? sum / n : -1;
}

TEST(UiTheme, AHeldButtonLooksPressedAndItsCornersAreRound) {
  const Shot rest = home("");
  if (rest.no_gl()) GTEST_SKIP() << "no GL context here: " << rest.err;
  ASSERT_EQ(rest.status, 0) << rest.err;
  const Shot held = home("hold 220 620\n");
  ASSERT_EQ(held.status, 0) << held.err;
  ASSERT_EQ(rest.w, 1280);
  ASSERT_EQ(held.w, 1280);

  // Left of the label, where only the button's face is.
  const Mean up = mean(rest, kX0 + 8, kY0 + 14, kX0 + 40, kY1 - 14);
  const Mean down = mean(held, kX0 + 8, kY0 + 14, kX0 + 40, kY1 - 14);
  EXPECT_GT(up.b, 100) << "the Settings button is not blue at rest";
  EXPECT_GT((up.r + up.g + up.b) - (down.r + down.g + down.b), 30)
      << "pressed looks like rest: " << down.r << "," << down.g << "," << down.b << " against " << up.r << ","
      << up.g << "," << up.b;

  const double label_up = label_row(rest), label_down = label_row(held);
  ASSERT_GT(label_up, 0) << "no label on the button";
  EXPECT_GT(label_down - label_up, 1.5) << "the label does not sink with the pressed button";

  // A square button would fill its corner pixel as it fills its face.
  const Rgb face = rest.at(kX0 + 20, kY0 + 20), corner = rest.at(kX0 + 1, kY0 + 1);
  EXPECT_GT(face.b - corner.b, 40) << "the corner is not rounded: " << corner.r << "," << corner.g << "," << corner.b;
}

TEST(UiTheme, TheGasPadLooksPressedWhileTheGasIsHeld) {
  const std::string level =
      "pref-int Mode 0\npref-int \"Selected Level\" 1\npref-int \"Levels Unlocked\" 2\nscene Level1\nseconds 3.2\n"
      "press Canvas/Primary/EngineButton\n";
  const Shot rest = shoot_window(NL_SOURCE_DIR "/data", 1280, 720, {}, level + "seconds 0.5\n");
  if (rest.no_gl()) GTEST_SKIP() << "no GL context here: " << rest.err;
  ASSERT_EQ(rest.status, 0) << rest.err;
  const Shot held = shoot_window(NL_SOURCE_DIR "/data", 1280, 720, {}, level + "key-down up\nseconds 0.5\n");
  ASSERT_EQ(held.status, 0) << held.err;
  ASSERT_EQ(rest.w, 1280);
  ASSERT_EQ(held.w, 1280);
  // The Gas pad: 120x160 centred at (1190, 630); its face left of the label.
  const Mean up = mean(rest, 1140, 600, 1160, 660), down = mean(held, 1140, 600, 1160, 660);
  EXPECT_GT(up.g, up.r + 30) << "the Gas pad is not green at rest";
  EXPECT_GT(up.g - down.g, 20) << "the Gas pad looks the same with the gas held: " << down.r << "," << down.g << ","
                               << down.b << " against " << up.r << "," << up.g << "," << up.b;
}

bool ring_yellow(Rgb c) { return c.r > 200 && c.g > 170 && c.b < 110; }

TEST(UiTheme, TheFocusRingShowsOnlyOnTheScreenOnTop) {
  // Play has the focus; its ring sits just outside its rect (480..800 x 275..365).
  const Shot before = home("");
  if (before.no_gl()) GTEST_SKIP() << "no GL context here: " << before.err;
  ASSERT_EQ(before.status, 0) << before.err;
  EXPECT_GT(before.count(470, 265, 810, 278, ring_yellow), 200) << "no focus ring on Play";
  // The frame the settings panel opens over it: the ring is not drawn on the covered button.
  const Shot after = home("press Canvas/Home/SettingsButton\n");
  ASSERT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(after.count(470, 265, 810, 278, ring_yellow), 0) << "a focus ring shows through the settings panel";
}

TEST(UiTheme, ADialogsButtonShowsItsLabelAndHidesTheOneUnderIt) {
  // The exit question's "Game 5" (470..630 x 480..540) stands over the home's "More games: 1"
  // label; right of its own label only its green face shows.
  const Shot s = home("key back\n");
  if (s.no_gl()) GTEST_SKIP() << "no GL context here: " << s.err;
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_GT(s.count(515, 498, 585, 522, [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }), 60)
      << "the dialog's Game 5 button has no label";
  EXPECT_GT(s.count(595, 488, 625, 512, [](Rgb c) { return c.g > c.r + 40 && c.g > c.b + 20; }), 700)
      << "no green button face where the dialog's Game 5 stands";
  EXPECT_EQ(s.count(595, 488, 625, 512, [](Rgb c) { return c.r > 90; }), 0)
      << "the home screen's label shows through the dialog's button";
}

TEST(UiTheme, TheMenusShowTheShowroomBehindThem) {
  for (const char* screen : {"", "press Canvas/Home/PlayButton\nseconds 0.5\n"}) {
    const Shot s = home(screen);
    if (s.no_gl()) GTEST_SKIP() << "no GL context here: " << s.err;
    ASSERT_EQ(s.status, 0) << s.err;
    ASSERT_EQ(s.w, 1280);
    // The back wall high up, the floor low down, and the blue car parked on the left.
    const Mean wall = mean(s, 600, 8, 680, 24), floor = mean(s, 600, 700, 680, 716);
    EXPECT_GT(std::abs((wall.r + wall.g + wall.b) - (floor.r + floor.g + floor.b)), 20)
        << "wall and floor look alike: a flat backdrop (" << screen << ")";
    const Mean car = mean(s, 130, 295, 230, 325);
    EXPECT_GT(car.b - car.r, 25) << "no blue car parked behind the screen (" << screen << "): " << car.r << ","
                                 << car.g << "," << car.b;
  }
}

}  // namespace
}  // namespace nl::test
