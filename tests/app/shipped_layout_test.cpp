// Every screen a player can reach in the shipped game, at four window sizes
// and after a resize: each button, slider and scroll view lies in the window
// and a press at its centre reaches it, and each label's text fits its rect.
// The screens are reached through the console, headless, on data/ as shipped.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app_test_util.hpp"

namespace nl::test {
namespace {

struct ScreenCase {
  const char* name;
  std::string script;      // reaches the screen
  std::string options = "";  // more of the command line
};

// The menu once its loading screen has gone.
const std::string kMenu = "scene Main_Menu\nseconds 1.5\n";
std::string levels(int open) {
  return "pref-int \"Levels Unlocked\" " + std::to_string(open) + "\n" + kMenu +
         "press Canvas/Home/PlayButton\npress Canvas/Mode/CareerCard\n";
}
const std::string kGarage = levels(1) + "press Canvas/LevelSelection/Viewport/Content/Level1\npress Canvas/World/Forest\n";
std::string garage(int vehicle, bool bought) {
  std::string s = bought && vehicle > 0 ? "pref-int unLockCar" + std::to_string(vehicle + 1) + " 1\n" : "";
  s += kGarage;
  for (int i = 0; i < vehicle; ++i) s += "press Canvas/VehiclePanel/Right\n";
  return s;
}
// A career level (or race level 10) once the countdown is over and the engine runs.
std::string level(int mode = 0, int number = 1) {
  return "pref-int Mode " + std::to_string(mode) + "\npref-int \"Selected Level\" " + std::to_string(number) +
         "\npref-int \"Levels Unlocked\" 2\nscene Level1\nseconds 3.2\n" +
         (mode == 0 ? "press Canvas/Primary/EngineButton\n" : "");
}
std::string hud(const char* scheme, int camera_presses) {
  std::string s = level() + "call GameManager " + scheme + "\n";
  for (int i = 0; i < camera_presses; ++i) s += "press Canvas/Primary/Group1/CameraButton\n";
  return s;
}
// Ads on: the consent scene starts the ad service as on a real start.
const std::string kAds = "pref-int RemoteConfigCheck 1\nscene 0\nseconds 3\n";

std::vector<ScreenCase> screens() {
  std::vector<ScreenCase> v = {
      {"consent", "scene 0\nframes 2\n"},
      {"home", kMenu},
      {"mode", kMenu + "press Canvas/Home/PlayButton\n"},
      {"mode_notice", kMenu + "press Canvas/Home/PlayButton\npress Canvas/Mode/RaceCard\n"},
      {"levels_1", levels(1)},
      {"levels_5", levels(5)},
      {"levels_9", levels(9)},
      {"environment", levels(1) + "press Canvas/LevelSelection/Viewport/Content/Level1\n"},
      {"difficulty", "pref-int \"Levels Unlocked\" 2\n" + kMenu +
                         "press Canvas/Home/PlayButton\npress Canvas/Mode/RaceCard\n"},
      {"settings", kMenu + "press Canvas/Home/SettingsButton\n"},
      {"exit_dialog", kMenu + "key back\n"},
      {"rating_prompt", kMenu + "call Menu RateUsDialgueActive\n"},
      {"daily_prize", kMenu + "press Canvas/Home/DailyPrizeButton\n"},
      {"menu_loading", kGarage + "press Canvas/VehiclePanel/Select\n"},
      {"level_loading", "pref-int \"Selected Level\" 1\nscene Level1\n"},
      {"countdown", "pref-int \"Selected Level\" 1\nscene Level1\nseconds 1\n"},
      {"pause", level() + "press Canvas/Primary/Group1/PauseButton\nseconds 1\n"},
      {"time_over_offer", level() + "set Canvas/Primary/TimeBar/TimerText TimerVal 0.2\nseconds 1\n"},
      {"complete", level() + "call GameManager level_complete_dailoug\nseconds 3\n"},
      {"fail", level() + "call GameManager level_fail_dailoug\nseconds 3\n"},
      {"level_rating_prompt", level() + "set Canvas/RateUsDialog active true\nframes 1\n"},
      {"race_hud", level(1, 10)},
      {"race_complete", level(1, 10) + "call GameManager level_complete_dailoug_Multiple\nseconds 3\n"},
      {"banner", kAds, "--consent yes"},
      {"interstitial", kAds + "press Canvas/Home/PlayButton\npress Canvas/Mode/CareerCard\nseconds 1\n", "--consent yes"},
      {"rewarded_playing",
       kAds + "press Canvas/Home/PlayButton\npress Canvas/Mode/CareerCard\nseconds 1\nclick 1250 30\n"
              "press Canvas/LevelSelection/RewardedButton\nseconds 2\n",
       "--consent yes"},
      {"rewarded_paid",
       kAds + "press Canvas/Home/PlayButton\npress Canvas/Mode/CareerCard\nseconds 1\nclick 1250 30\n"
              "press Canvas/LevelSelection/RewardedButton\nseconds 40\n",
       "--consent yes"},
  };
  for (int i = 0; i < 6; ++i) {
    v.push_back({"garage_bought", garage(i, true)});
    if (i > 0) v.push_back({"garage_locked", garage(i, false)});
  }
  const char* schemes[] = {"ArrowsControlsActive", "TiltControlsActive", "SteeringControlsActive"};
  for (const char* s : schemes)
    for (int cam = 0; cam < 3; ++cam) v.push_back({"hud", hud(s, cam)});
  return v;
}

class ShippedLayout : public testing::TestWithParam<ScreenCase> {};

TEST_P(ShippedLayout, EveryControlReachableAndEveryTextFitsAtEachWindowSize) {
  const ScreenCase& c = GetParam();
  // Started at one size and resized through the rest, back to the first.
  const char* sizes[] = {"1280 720", "1920 1080", "800 600", "2560 1080", "1280 720"};
  std::string script = c.script;
  for (const char* s : sizes) script += std::string("resize ") + s + "\nprint-layout-faults\n";
  ScriptRun r = run_console_script(script, c.options);
  ASSERT_EQ(r.status, 0) << r.raw;
  std::size_t checked = 0;
  for (const nlohmann::json& line : r.lines) {
    if (!line.contains("faults")) continue;
    ++checked;
    EXPECT_TRUE(line.at("faults").empty()) << c.name << " at " << line.at("size").dump() << ":\n"
                                            << line.at("faults").dump(2);
  }
  EXPECT_EQ(checked, std::size(sizes)) << r.raw;
}

INSTANTIATE_TEST_SUITE_P(Screens, ShippedLayout, testing::ValuesIn(screens()),
                         [](const testing::TestParamInfo<ScreenCase>& i) {
                           return std::to_string(i.index) + "_" + i.param.name;
                         });

}  // namespace
}  // namespace nl::test
