// The console's commands by screen position on the shipped game, headless:
// a click reaches what is drawn at that pixel (the test ads first), and
// print-rect and print-hit say what a player would see there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app_test_util.hpp"

namespace nl::test {
namespace {

using nlohmann::json;

// To the level list with five open levels, its opening interstitial off.
const std::string kToTheList = R"(pref-int "Levels Unlocked" 5
scene 1
seconds 1.5
press Canvas/Home/PlayButton
press Canvas/Mode/CareerCard
)";

// A rect is [x, y, width, height], so the centre is x + width / 2 and y + height / 2, returned as
// "x y" to paste behind click or print-hit. For [240, 137.5, 160, 45] that is 320 and 160. A null
// rect, which print-rect gives for something out of view, throws here and fails the test.
std::string centre_of(const json& rect_line) {
  const json& r = rect_line.at("rect");
  return std::to_string(r[0].get<double>() + r[2].get<double>() / 2) + " " +
         std::to_string(r[1].get<double>() + r[3].get<double>() / 2);
}

TEST(ConsoleScreen, AClickWhereTheFirstCardIsDrawnOpensTheHighestOpenLevel) {
  // The point 190 360 is the centre of the first card's rect: 60 + 260 / 2 and 210 + 300 / 2.
  ScriptRun r = run_console_script(kToTheList + R"(print-rect Canvas/LevelSelection/Viewport/Content/Level5
print-rect Canvas/LevelSelection/Viewport/Content/Level4
print-hit 190 360
click 190 360
print-prefs
print-active Canvas/World
)");
  ASSERT_EQ(r.status, 0) << r.raw;
  // Six commands follow the shared prefix but only five print; click has no output line, so what
  // it did is read from the prefs and the active flag after it.
  ASSERT_EQ(r.lines.size(), 5u) << r.raw;
  EXPECT_EQ(r.lines[0].at("rect"), json::parse("[60.0, 210.0, 260.0, 300.0]")) << "the first card's place";
  // An object that exists but is not visible is no error: the rect is null and the script runs on.
  EXPECT_TRUE(r.lines[1].at("rect").is_null()) << "scrolled out of the view";
  EXPECT_EQ(r.lines[2].at("hit"), "Canvas/LevelSelection/Viewport/Content/Level5");
  EXPECT_EQ(r.lines[3].at("prefs").at("Selected Level"), 5);
  EXPECT_EQ(r.lines[4].at("active"), true);
}

TEST(ConsoleScreen, CoveredAndUncoveredButtons) {
  // Where the play button is drawn: under the menu's loading screen at first.
  ScriptRun where = run_console_script("scene 1\nprint-rect Canvas/Home/PlayButton\n");
  ASSERT_EQ(where.status, 0) << where.raw;
  // The position has to come from a run of its own, since it is part of the next script's text.
  // Both runs use the same window size, so the point still fits.
  const std::string play = centre_of(where.lines.at(0));

  // The same point is probed and clicked twice, with 1.5 seconds between for the loading screen to
  // go. Only the cover differs between the two halves.
  ScriptRun r = run_console_script("scene 1\nprint-hit " + play + "\nclick " + play +
                                   "\nprint-active Canvas/Mode\nseconds 1.5\nprint-hit " + play + "\nclick " + play +
                                   "\nprint-active Canvas/Mode\n");
  ASSERT_EQ(r.status, 0) << r.raw;
  ASSERT_EQ(r.lines.size(), 4u) << r.raw;
  EXPECT_EQ(r.lines[0].at("hit"), "Canvas/Loading") << "covered by the loading screen";
  EXPECT_EQ(r.lines[1].at("active"), false) << "a click on the cover presses nothing";
  EXPECT_EQ(r.lines[2].at("hit"), "Canvas/Home/PlayButton") << "uncovered";
  EXPECT_EQ(r.lines[3].at("active"), true);

  // A full-screen ad covers the cards; its close button is hit first, and
  // once it is closed the card is there again.
  ScriptRun ad = run_console_script(std::string("pref-int RemoteConfigCheck 1\nscene 0\nseconds 3\n") +
                                        "press Canvas/Home/PlayButton\npress Canvas/Mode/CareerCard\nseconds 2\n"
                                        "print-hit 190 360\nprint-hit 640 360\nprint-hit 1250 30\nclick 1250 30\n"
                                        "print-hit 190 360\n",
                                    "--consent yes");
  ASSERT_EQ(ad.status, 0) << ad.raw;
  ASSERT_EQ(ad.lines.size(), 4u) << ad.raw;
  // The three points pick out three layers of the ad: 190 360 lies beside the creative, 640 360 is
  // the middle of the 1280x720 window, and 1250 30 is near the top right corner.
  EXPECT_EQ(ad.lines[0].at("hit"), "ad:interstitial:screen");
  EXPECT_EQ(ad.lines[1].at("hit"), "ad:interstitial:creative");
  EXPECT_EQ(ad.lines[2].at("hit"), "ad:interstitial:close");
  // This script never sets "Levels Unlocked", so Level1 is drawn at the point where the first
  // test, with five levels open, finds Level5.
  EXPECT_EQ(ad.lines[3].at("hit"), "Canvas/LevelSelection/Viewport/Content/Level1");

  // By name, at another size: the close button and the card wherever they are drawn.
  ScriptRun named = run_console_script(std::string("pref-int RemoteConfigCheck 1\nscene 0\nseconds 3\n") +
                                           "press Canvas/Home/PlayButton\npress Canvas/Mode/CareerCard\nseconds 2\n"
                                           "click ad:interstitial:close\nprint-hit 512 384\n"
                                           "click Canvas/LevelSelection/Viewport/Content/Level1\nprint-prefs\n"
                                           "click ad:interstitial:close\n",
                                       "--consent yes --size 1024x768");
  // The script is meant to fail at its last line: the ad was closed earlier, so its close button
  // can no longer be clicked. The lines before it have already printed.
  EXPECT_EQ(named.status, 2) << named.raw;
  ASSERT_EQ(named.lines.size(), 2u) << named.raw;
  // 512 384 is the middle of the 1024x768 window. What lies there is left open, but it must be
  // something: a null hit would throw in get.
  EXPECT_FALSE(named.lines[0].at("hit").get<std::string>().starts_with("ad:")) << "the ad is still up";
  EXPECT_EQ(named.lines[1].at("prefs").at("Selected Level"), 1) << "the card was not clicked";
  EXPECT_THAT(named.raw, ::testing::HasSubstr(": ad:interstitial:close is not drawn on the screen"));
}

TEST(ConsoleScreen, DragAndWheelMoveTheList) {
  ScriptRun r = run_console_script(kToTheList + R"(drag 900 360 600 360 0.5
print Canvas/LevelSelection/Viewport/Content anchored_position
wheel 640 360 2
print Canvas/LevelSelection/Viewport/Content anchored_position
print-prefs
)");
  ASSERT_EQ(r.status, 0) << r.raw;
  ASSERT_EQ(r.lines.size(), 3u) << r.raw;
  // The drag goes 300 pixels to the left. The two notches below move the content by 600, from
  // -1950 to -1350, so one card is 300 wide including its gap.
  EXPECT_EQ(r.lines[0].at("value"), json::parse("[-1950.0, 0.0]")) << "one card on";
  EXPECT_EQ(r.lines[1].at("value"), json::parse("[-1350.0, 0.0]")) << "two back";
  // The prefix does not write "Selected Level", so the key can only appear if a card was pressed.
  EXPECT_FALSE(r.lines[2].at("prefs").contains("Selected Level")) << "a drag presses no card";
}

TEST(ConsoleScreen, TheWindowSizeHoldsHeadlessAndAfterAResize) {
  ScriptRun r = run_console_script(
      "scene 1\nprint-rect Canvas/Home/PlayButton\nresize 1920 1080\nprint-rect Canvas/Home/PlayButton\n",
      "--size 640x360");
  ASSERT_EQ(r.status, 0) << r.raw;
  ASSERT_EQ(r.lines.size(), 2u) << r.raw;
  // The second window is three times the first in both directions, and so is each number of the
  // rect: 240 becomes 720, 137.5 becomes 412.5, 160 becomes 480 and 45 becomes 135.
  EXPECT_EQ(r.lines[0].at("rect"), json::parse("[240.0, 137.5, 160.0, 45.0]"));
  EXPECT_EQ(r.lines[1].at("rect"), json::parse("[720.0, 412.5, 480.0, 135.0]"));
}

TEST(ConsoleScreen, BadCoordinatesAreBadLines) {
  struct Case {
    std::string line, error;
  };
  const Case cases[] = {
      {"click -1 10", "script:2: -1, 10 is outside the 1280x720 window"},
      {"click 10 720", "script:2: 10, 720 is outside the 1280x720 window"},
      {"click left 10", "script:2: x must be a number"},
      {"print-hit 10 nan", "script:2: y must be a number"},
      {"drag 10 10 2000 10 1", "script:2: 2000, 10 is outside the 1280x720 window"},
      {"drag 10 10 20 10 -1", "script:2: the drag time must be a number of seconds >= 0"},
      {"wheel 10 10 1.5", "script:2: the notch count must be a 32-bit integer"},
      {"click 10 10 10", "script:2: click takes 1 to 2 arguments, not 3"},
      {"resize 0 100", "script:2: no window of 0x100"},
  };
  for (const Case& c : cases) {
    ScriptRun r = run_console_script("scene 1\n" + c.line + "\nprint-prefs\n");
    EXPECT_EQ(r.status, 2) << c.line;
    EXPECT_THAT(r.raw, ::testing::HasSubstr(c.error)) << c.line;
    // "scene 1" prints nothing and print-prefs would print a line, so empty output shows that the
    // script stopped at the bad line.
    EXPECT_TRUE(r.lines.empty()) << c.line << ": nothing after the bad line ran";
  }
}

}  // namespace
}  // namespace nl::test
