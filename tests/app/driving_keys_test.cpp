// The player's driving keys through the whole program: controls.json in the
// config dir (the data dir given when there is no --config-dir), rebound keys
// the gamepad's axes and the pointer on the on-screen pads driving the shipped
// level's car.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/app_test_util.hpp"
#include "platform/vehicle/controls_file.hpp"

namespace nl::test {
namespace {

// The shipped level started from the console, the engine button pressed.
const std::string kInTheLevel = "pref-int \"Mode\" 0\n"
                                "pref-int \"Selected Level\" 1\n"
                                "scene Level1\n"
                                "seconds 3.1\n"
                                "press Canvas/Primary/EngineButton\n";

std::string centre_of(const nlohmann::json& rect_line) {
  const auto& r = rect_line.at("rect");
  return std::to_string(r[0].get<double>() + r[2].get<double>() / 2) + " " +
         std::to_string(r[1].get<double>() + r[3].get<double>() / 2);
}

std::string read(const std::filesystem::path& p) {
  std::ostringstream s;
  s << std::ifstream(p).rdbuf();
  return s.str();
}

TEST(DrivingKeys, ARunWritesTheDefaultsWhereItKeepsItsDataAndPlaysOnABadFile) {
  TempDir dir;
  const std::string data = (dir / "data").string();
  ASSERT_EQ(run_binary("--headless --frames 2 --data-dir '" + data + "'").status, 0);
  const std::string written = read(dir / "data" / "controls.json");
  EXPECT_EQ(parse_controls(written).bindings, DriveBindings::defaults()) << written;

  // A mistake in the player's file: the run plays on, says where, and keeps the file.
  write_file(dir / "cfg" / "controls.json", "{\n  \"keyboard\": {\n    \"gas\": [\"warp\"]\n  }\n}\n");
  ScriptRun r = run_console_script("frames 2\nprint-log 40\n", "--config-dir '" + (dir / "cfg").string() + "'");
  ASSERT_EQ(r.status, 0) << r.raw;
  EXPECT_NE(r.raw.find("controls.json line 3: \\\"gas\\\": unknown key \\\"warp\\\"; playing with the default controls"),
            std::string::npos)
      << r.raw;
  EXPECT_EQ(read(dir / "cfg" / "controls.json"), "{\n  \"keyboard\": {\n    \"gas\": [\"warp\"]\n  }\n}\n");
}

// The level started straight from the console, the engine button pressed, then
// the car driven by a rebound key, the old key, and the pad's trigger and stick,
// in each of the three steering schemes.
TEST(DrivingKeys, ReboundKeysAndThePadDriveTheCar) {
  TempDir cfg;
  write_file(cfg / "controls.json", R"({"keyboard": {"gas": ["i"], "steer_left": ["j"]}})");
  const std::string car = "@Gameplay_Script_Handler.Player";
  const std::string script = "pref-int \"Mode\" 0\n"
                             "pref-int \"Selected Level\" 1\n"
                             "scene Level1\n"
                             "seconds 3.1\n"
                             "press Canvas/Primary/EngineButton\n"
                             "key-down up\n"
                             "seconds 1\n"
                             "print " + car + " throttle_input\n"
                             "print-drawn " + car + "\n"
                             "key-up up\n"
                             "key-down i\n"
                             "seconds 3\n"
                             "print " + car + " throttle_input\n"
                             "key-down j\n"
                             "print " + car + " steer_input\n"
                             "print-drawn " + car + "\n"
                             "key-up i\n"
                             "key-up j\n"
                             "call @Gameplay_Script_Handler TiltControlsActive\n"
                             "pad-axis right_trigger 0.6\n"
                             "pad-axis left_x 0.5\n"
                             "print " + car + " throttle_input\n"
                             "print " + car + " steer_input\n"
                             "call @Gameplay_Script_Handler SteeringControlsActive\n"
                             "pad-axis right_trigger 0\n"
                             "pad-axis left_x 0\n"
                             "key-down j\n"
                             "print " + car + " steer_input\n"
                             "pad-axis left_trigger 1\n"
                             "print " + car + " brake_input\n"
                             "print @DriveControls steering_scheme\n";
  ScriptRun r = run_console_script(script, "--config-dir '" + cfg.path().string() + "'");
  ASSERT_EQ(r.status, 0) << r.raw;
  ASSERT_EQ(r.lines.size(), 10u) << r.raw;
  EXPECT_EQ(r.lines[0]["value"], 0.0) << "Up is no longer the gas";
  EXPECT_EQ(r.lines[2]["value"], 1.0) << "I is";
  EXPECT_EQ(r.lines[3]["value"], -1.0) << "J steers left";
  const auto& a = r.lines[1]["position"];
  const auto& b = r.lines[4]["position"];
  const double moved = std::hypot(b[0].get<double>() - a[0].get<double>(), b[2].get<double>() - a[2].get<double>());
  EXPECT_GT(moved, 10) << "the car drove off: " << r.raw;
  // The tilt scheme, then the steering wheel: the same keys and pad drive.
  EXPECT_NEAR(r.lines[5]["value"].get<double>(), 0.6, 1e-6) << "the right trigger is the gas, as far as it is pulled";
  EXPECT_NEAR(r.lines[6]["value"].get<double>(), 0.5, 1e-6) << "the left stick steers";
  EXPECT_EQ(r.lines[7]["value"], -1.0) << "J steers left";
  EXPECT_EQ(r.lines[8]["value"], 1.0) << "the left trigger brakes";
  EXPECT_EQ(r.lines[9]["value"], 2) << "in the steering-wheel scheme";
}

// The mouse (or a touch) held on the on-screen pads where they are drawn
// drives as their keys do, for as long as it is held there.
TEST(DrivingKeys, ThePointerHeldOnAPadPressesIt) {
  const std::string pads = "Canvas/DriveCanvas/Controls/";
  ScriptRun where = run_console_script(kInTheLevel + "print-rect " + pads + "Gas\nprint-rect " + pads + "SteerLeft\n");
  ASSERT_EQ(where.status, 0) << where.raw;
  ASSERT_EQ(where.lines.size(), 2u) << where.raw;
  const std::string gas = centre_of(where.lines[0]);
  const std::string left = centre_of(where.lines[1]);

  const std::string car = "@Gameplay_Script_Handler.Player";
  const std::string script = kInTheLevel +
                             "print-drawn " + car + "\n"
                             "hold " + gas + "\n"
                             "seconds 3\n"
                             "print " + car + " throttle_input\n"
                             "print @DriveControls gas\n"
                             "print-drawn " + car + "\n"
                             "release " + gas + "\n"
                             "frames 2\n"
                             "print " + car + " throttle_input\n"
                             "hold " + left + "\n"
                             "frames 2\n"
                             "print " + car + " steer_input\n"
                             "print " + car + " throttle_input\n"
                             "release " + left + "\n"
                             "frames 2\n"
                             "print " + car + " steer_input\n";
  ScriptRun r = run_console_script(script);
  ASSERT_EQ(r.status, 0) << r.raw;
  ASSERT_EQ(r.lines.size(), 8u) << r.raw;
  EXPECT_EQ(r.lines[1]["value"], 1.0) << "held on GAS: full gas";
  EXPECT_EQ(r.lines[2]["value"], 1.0) << "the pad is pressed";
  const auto& a = r.lines[0]["position"];
  const auto& b = r.lines[3]["position"];
  const double moved = std::hypot(b[0].get<double>() - a[0].get<double>(), b[2].get<double>() - a[2].get<double>());
  EXPECT_GT(moved, 5) << "the car drove off: " << r.raw;
  EXPECT_EQ(r.lines[4]["value"], 0.0) << "released: no more gas";
  EXPECT_EQ(r.lines[5]["value"], -1.0) << "held on <: steers left";
  EXPECT_EQ(r.lines[6]["value"], 0.0) << "and only that";
  EXPECT_EQ(r.lines[7]["value"], 0.0) << "released: straight again";
}

}  // namespace
}  // namespace nl::test
