// Every screen a player can reach in the shipped game, at four window sizes
// and after a resize: each button, slider and scroll view lies in the window
// and a press at its centre reaches it, and each label's text fits its rect.
// The screens are the scripts of tests/fixtures/screens (scripts/screenshots
// draws the same ones), run headless on data/ as shipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app_test_util.hpp"

namespace nl::test {
namespace {

namespace fs = std::filesystem;

struct ScreenCase {
  std::string name;
  std::string script;   // reaches the screen
  std::string options;  // its "# options:" line: more of the command line
};

std::vector<ScreenCase> screens() {
  std::vector<ScreenCase> v;
  for (const auto& f : fs::directory_iterator(NL_SOURCE_DIR "/tests/fixtures/screens")) {
    if (f.path().extension() != ".script") continue;
    std::ifstream in(f.path());
    ScreenCase c{f.path().stem().string(), {std::istreambuf_iterator<char>(in), {}}, ""};
    const std::string tag = "# options: ";
    if (auto at = c.script.find(tag); at != std::string::npos)
      c.options = c.script.substr(at + tag.size(), c.script.find('\n', at) - at - tag.size());
    v.push_back(std::move(c));
  }
  std::sort(v.begin(), v.end(), [](const ScreenCase& a, const ScreenCase& b) { return a.name < b.name; });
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
                         [](const testing::TestParamInfo<ScreenCase>& i) { return i.param.name; });

TEST(ShippedLayoutScreens, AreAllThere) {
  // Each screen the layout test must see, by its script's name.
  const std::vector<ScreenCase> all = screens();
  for (const char* name : {"consent", "home", "mode", "levels_1_open", "levels_5_open", "levels_9_open", "environment",
                           "garage_5_locked", "settings", "exit_dialog", "hud_wheel_camera_2", "pause",
                           "time_over_offer", "level_complete", "level_fail", "rating_prompt", "level_loading",
                           "menu_loading", "ad_banner", "ad_interstitial", "ad_rewarded_paid"})
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const ScreenCase& c) { return c.name == name; })) << name;
}

}  // namespace
}  // namespace nl::test
