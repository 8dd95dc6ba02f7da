// controls.json: written with the defaults the first time, read after that; a
// bad file plays with the defaults, says which line is wrong and stays as the
// player left it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/engine/log.hpp"
#include "platform/engine/statics.hpp"
#include "platform/vehicle/controls_file.hpp"

namespace nl::test {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh directory of its own, so a controls.json written by one test is never
// found by another. The tests run load_controls on a path inside it and judge the result by the
// bindings returned, the recent log lines and what is on disk afterwards.
class ControlsFile : public testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::path(testing::TempDir()) / "nl-controls-XXXXXX").string();
    // mkdtemp writes the final name over the XXXXXX in place, so it needs the string's own buffer,
    // and dir_ can be taken only after the call.
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    dir_ = tmpl;
    StaticReset::reset_all();
  }
  void TearDown() override {
    // The error_code overload reports a failed removal through ec instead of throwing out of
    // TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  static std::string read(const fs::path& p) {
    std::ostringstream s;
    s << std::ifstream(p).rdbuf();
    return s.str();
  }
  // Joins the recent log lines into one string to search. The buffer outlives a single load, so
  // tests that look for a message call log::clear_recent() first; otherwise an earlier message
  // could satisfy the search.
  static std::string log_text() {
    std::string out;
    for (const std::string& l : log::recent(20)) out += l + "\n";
    return out;
  }
  fs::path dir_;
};

TEST_F(ControlsFile, TheFirstRunWritesTheDefaultsAndLaterRunsReadThem) {
  // Neither config nor nitrolane exists yet, so the first load has to make both directories as
  // well as the file.
  const fs::path file = dir_ / "config" / "nitrolane" / "controls.json";
  EXPECT_EQ(load_controls(file), DriveBindings::defaults());
  ASSERT_TRUE(fs::exists(file));
  const std::string text = read(file);
  EXPECT_NE(text.find(R"("gas": ["up", "w"])"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("steer_left": ["left_stick_left", "dpad_left"])"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("pause": ["start"])"), std::string::npos) << text;
  // Round trip: the names the writer puts out must be names the parser accepts, and they must lead
  // back to the same bindings.
  EXPECT_EQ(parse_controls(text).bindings, DriveBindings::defaults()) << parse_controls(text).fault.what;

  // The player's edit is read back, and the file is not written again.
  std::ofstream(file)
      << "{\"keyboard\": {\"gas\": [\"i\"], \"nitro\": []},\n \"gamepad\": {\"nitro\": [\"y\", \"rb\"]}}\n";
  // The ofstream above is a temporary, closed and flushed at the end of its statement, so the
  // whole edit is on disk before this read.
  const std::string edited = read(file);
  // An action the file leaves out keeps its default, while an empty list clears it. Keyboard and
  // gamepad count separately: nitro ends up with no key but with two pad buttons.
  DriveBindings want = DriveBindings::defaults();
  want.keys[static_cast<std::size_t>(DriveAction::Gas)] = {Key::I};
  want.keys[static_cast<std::size_t>(DriveAction::Nitro)] = {};
  want.pad[static_cast<std::size_t>(DriveAction::Nitro)] = {PadControl{Key::PadY}, PadControl{Key::ShoulderRight}};
  EXPECT_EQ(load_controls(file), want);
  EXPECT_EQ(read(file), edited);
}

TEST_F(ControlsFile, ABadFileKeepsTheDefaultsAndSaysWhichLine) {
  struct Case {
    const char* name;
    const char* text;
    int line;
    const char* says;
  };
  const Case cases[] = {
      {"not JSON", "{\n  \"keyboard\": {\n    \"gas\": [\"up\",, \"w\"]\n  }\n}\n", 3, "not JSON"},
      {"empty", "", 1, "not JSON"},
      {"unknown action", "{\n  \"keyboard\": {\n    \"gas\": [\"up\"],\n    \"jump\": [\"j\"]\n  }\n}\n", 4,
       "unknown action \"jump\""},
      {"unknown section", "{\n  \"joystick\": {}\n}\n", 2, "unknown section \"joystick\""},
      {"unknown key", "{\n  \"keyboard\": {\n    \"brake\": [\"down\",\n      \"warp\"]\n  }\n}\n", 4,
       "\"brake\": unknown key \"warp\""},
      {"the window's key", "{\"keyboard\": {\"nitro\": [\"n\",\n \"f11\"]}}", 2, "\"f11\" is the window's own key"},
      {"a pad name for a key", "{\"keyboard\": {\n\"gas\": [\"right_trigger\"]}}", 2, "unknown key"},
      {"unknown pad control", "{\"gamepad\": {\n\"nitro\": [\"a\"],\n\"handbrake\": [\"z\"]}}", 3,
       "unknown gamepad control \"z\""},
      {"a name, not a list", "{\n  \"keyboard\": {\n    \"gas\": \"up\"\n  }\n}\n", 3,
       "\"gas\" is a list of names, not a string"},
      {"a number in the list", "{\n  \"keyboard\": {\n    \"gas\": [\n      5\n    ]\n  }\n}\n", 4,
       "a name is a string, not a number"},
      {"a number for the section", "{\n  \"keyboard\": 7\n}\n", 2,
       "\"keyboard\" is an object of actions, not a number"},
      {"a list at the top", "[\n]\n", 1, "an object with \"keyboard\" and \"gamepad\", not a list"},
      {"pause on a trigger", "{\"gamepad\": {\n\"pause\": [\"left_trigger\"]}}", 2, "takes gamepad buttons"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_ / "controls.json";
    // Each case replaces the text of the one before, and the temporary stream is closed before the
    // load reads the file.
    std::ofstream(file, std::ios::trunc) << c.text;
    log::clear_recent();
    EXPECT_EQ(load_controls(file), DriveBindings::defaults());
    const std::string said = log_text();
    EXPECT_NE(said.find("controls.json line " + std::to_string(c.line) + ": "), std::string::npos) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_NE(said.find("playing with the default controls"), std::string::npos) << said;
    // This also covers the empty case: an empty file counts as a bad file and not as a first run,
    // so it must stay empty instead of being filled with the defaults.
    EXPECT_EQ(read(file), c.text) << "the player's file is left as it was";
  }
}

TEST_F(ControlsFile, AFileThatCannotBeReadKeepsTheDefaults) {
  const fs::path file = dir_ / "controls.json";
  fs::create_directory(file);  // something in the way
  log::clear_recent();
  EXPECT_EQ(load_controls(file), DriveBindings::defaults());
  EXPECT_NE(log_text().find("could not read"), std::string::npos) << log_text();
  // The defaults are not written over whatever holds the name, even when it cannot be read as a
  // file.
  EXPECT_TRUE(fs::is_directory(file));
}

}  // namespace
}  // namespace nl::test
