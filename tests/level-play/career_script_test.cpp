// The shipped Level1 scene, played through the console from start-up to the
// completion dialog and back to the menu.
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include <fstream>
#include <iterator>

#include "app/app_test_util.hpp"

namespace {

using nlohmann::json;
using nl::test::run_console_script;
using nl::test::ScriptRun;

// A file that cannot be opened reads as an empty string; the test then stops at its check of the
// number of output lines.
std::string read_file(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The script prints one JSON line per query and the checks go by position, so adding or removing a
// query in the script shifts every index after it.
TEST(CareerScript, LevelFourCompletedThroughTheConsole) {
  ScriptRun r = run_console_script(read_file(NL_SOURCE_DIR "/tests/fixtures/level-play/career_level_complete.script"));
  ASSERT_EQ(r.status, 0) << r.raw;
  ASSERT_EQ(r.lines.size(), 21u) << r.raw;
  // Compares the whole object, so an extra or missing key fails as well as a wrong state.
  auto active = [&](std::size_t i, const char* target, bool want) {
    EXPECT_EQ(r.lines[i], (json{{"target", target}, {"active", want}})) << "line " << i;
  };
  auto value = [&](std::size_t i) { return r.lines[i].at("value"); };

  active(0, "Levels/Level4", true);
  active(1, "Levels/Level1", false);
  EXPECT_EQ(value(2), 7);
  EXPECT_EQ(value(3), 110.0) << "twice the allowed 55 s";
  active(4, "Canvas/Loading", true);
  active(5, "Canvas/Loading", false);
  active(6, "Canvas/CountDown/Three", true);
  active(7, "Canvas/CountDown", false);
  active(8, "Canvas/Primary/EngineButton", true);
  EXPECT_EQ(value(9), true);
  active(10, "Canvas/DriveCanvas/Controls", true);

  // The label text carries three leading spaces; the bare number is checked in the saved values
  // below.
  EXPECT_EQ(value(11), "   3200");
  EXPECT_EQ(value(12), 3);
  active(13, "Canvas/LevelComplete", true);
  active(14, "Canvas/Primary", false);
  active(15, "Canvas/LevelComplete/DoubleXpButton", true);
  const json& prefs = r.lines[16].at("prefs");
  EXPECT_EQ(prefs.at("XP"), 3200);
  // Finishing level 4 opens level 5, while the selected level stays at 4.
  EXPECT_EQ(prefs.at("Levels Unlocked"), 5);
  EXPECT_EQ(prefs.at("Selected Level"), 4);

  EXPECT_NEAR(r.lines[17].at("time_scale").get<double>(), 0.00001, 1e-9);
  // The third star is on although game time nearly stands still, which the line before has just
  // checked.
  active(18, "Canvas/LevelComplete/Stars/Star3", true);
  EXPECT_EQ(r.lines[19].at("scene"), "Main_Menu");
  EXPECT_DOUBLE_EQ(r.lines[20].at("time_scale").get<double>(), 1.0);
}

}  // namespace
