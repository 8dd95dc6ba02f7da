// The frame-rate display: F3 and the settings panel's switch turn one saved
// setting, the switch shows it, and the window draws the rate while it is on.
#include <gtest/gtest.h>

#include <string>

#include "app/app_test_util.hpp"
#include "platform/render/window_shot.hpp"

namespace nl::test {
namespace {

const char* const kMarker = "Canvas/Settings/FrameRateRow/Switch/Marker";

std::string settings_open(const std::string& before = "") {
  return before + "scene Main_Menu\nseconds 1.5\npress Canvas/Home/SettingsButton\n";
}

bool marker_shown(const nlohmann::json& line) { return line.at("active").get<bool>(); }

TEST(FrameRateSwitch, SwitchAndF3TurnOneSavedSetting) {
  const ScriptRun r = run_console_script(settings_open() + "print-active " + kMarker +
                                         "\n"
                                         // The player's click on the switch, at its drawn centre.
                                         "press Canvas/Settings/FrameRateRow/Switch\n"
                                         "print-active " + kMarker + "\nprint-prefs\n"
                                         "key f3\nprint-active " + kMarker + "\nprint-prefs\n"
                                         "key f3\nprint-active " + kMarker + "\nprint-prefs\n");
  ASSERT_EQ(r.status, 0) << r.raw;
  ASSERT_EQ(r.lines.size(), 7u) << r.raw;
  EXPECT_FALSE(marker_shown(r.lines[0])) << "hidden on a first start";
  EXPECT_TRUE(marker_shown(r.lines[1]));
  EXPECT_EQ(r.lines[2]["prefs"]["ShowFrameRate"], 1);
  EXPECT_FALSE(marker_shown(r.lines[3])) << "F3 with the panel open moves the switch too";
  EXPECT_EQ(r.lines[4]["prefs"]["ShowFrameRate"], 0);
  EXPECT_TRUE(marker_shown(r.lines[5]));
  EXPECT_EQ(r.lines[6]["prefs"]["ShowFrameRate"], 1);
}

TEST(FrameRateSwitch, SavedSettingShowsAtTheNextStartAndF3WorksInALevel) {
  const ScriptRun menu = run_console_script(settings_open("pref-int ShowFrameRate 1\n") + "print-active " + kMarker + "\n");
  ASSERT_EQ(menu.status, 0) << menu.raw;
  ASSERT_EQ(menu.lines.size(), 1u) << menu.raw;
  EXPECT_TRUE(marker_shown(menu.lines[0]));

  const ScriptRun level = run_console_script("scene Level1\nframes 5\nkey f3\nprint-prefs\n");
  ASSERT_EQ(level.status, 0) << level.raw;
  ASSERT_EQ(level.lines.size(), 1u) << level.raw;
  EXPECT_EQ(level.lines[0]["prefs"]["ShowFrameRate"], 1);
}

// The rate is drawn in yellow in the top left corner (over the menu's dark loading screen).
TEST(FrameRateSwitch, TheWindowDrawsTheRateOnlyWhileItIsOn) {
  const std::string content = std::string(NL_SOURCE_DIR) + "/data";
  auto yellow = [](Rgb c) { return c.r > 100 && c.r - c.b > 60; };
  const Shot on = shoot_window(content, 1280, 720, {}, "pref-int ShowFrameRate 1\nscene Main_Menu\nframes 5\n");
  if (on.no_gl()) GTEST_SKIP() << on.err;
  ASSERT_EQ(on.status, 0) << on.err;
  const Shot off = shoot_window(content, 1280, 720, {}, "pref-int ShowFrameRate 1\nscene Main_Menu\nframes 5\nkey f3\nframes 2\n");
  ASSERT_EQ(off.status, 0) << off.err;
  EXPECT_GT(on.count(0, 0, 120, 30, yellow), 20);
  EXPECT_EQ(off.count(0, 0, 120, 30, yellow), 0);
}

}  // namespace
}  // namespace nl::test
