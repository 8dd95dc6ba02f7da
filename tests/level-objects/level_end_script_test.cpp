// The shipped Level1 scene played through the console to each way a level
// ends by its level objects: the finish line, a fail zone, the time-over and
// the opponent rammed until its health bar is used up.
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include "app/app_test_util.hpp"

namespace nl::test {
namespace {

using nlohmann::json;

// The line that print-active writes for an object.
json active(const char* target, bool a) { return {{"target", target}, {"active", a}}; }
// The line that print writes for one field of an object.
json field(const char* target, const char* name, json v) { return {{"target", target}, {"field", name}, {"value", v}}; }

// A console script and the lines it must print, one for each print or print-active command, in the
// script's order. The other commands are expected to write no line of their own, or the counts
// would differ.
struct EndCase {
  const char* name;
  std::string script;
  std::vector<json> expected;
};

class LevelEndScript : public ::testing::TestWithParam<EndCase> {};

// A failed run or a wrong number of lines ends the test at once with the raw output; the size
// check also keeps the loop from reading past r.lines.
TEST_P(LevelEndScript, EndsInTheDialogAndStateOfItsObject) {
  const EndCase& c = GetParam();
  ScriptRun r = run_console_script(c.script);
  ASSERT_EQ(r.status, 0) << r.raw;
  ASSERT_EQ(r.lines.size(), c.expected.size()) << r.raw;
  for (std::size_t i = 0; i < c.expected.size(); ++i) {
    EXPECT_EQ(r.lines[i], c.expected[i]) << "line " << i;
  }
}

// Start of each script: a career level with nine levels unlocked. The final newline matters,
// because each case appends its own first command straight after it.
const std::string kCareerStart = R"(pref-int "Mode" 0
pref-int "Levels Unlocked" 9
)";

// The waits stand just before and after each delay. At the finish line the dialog is closed 8.3 s
// after the entry and open at 8.7 s; for the rammed opponent it is closed 1.9 s after the fourth
// contact and open at 2.1 s. A fail zone acts at once and ignores Traffic. When time runs out the
// offer opens and LevelFail is still closed, while the countdown, set to 2, reads -2 after 4.6 s,
// so it goes on below zero.
INSTANTIATE_TEST_SUITE_P(
    LevelObjects, LevelEndScript,
    ::testing::Values(
        EndCase{"finish_line",
                kCareerStart + R"(pref-int "Selected Level" 1
scene Level1
seconds 3.1
press Canvas/Primary/EngineButton
enter Levels/Level1/Course/FinishLine Vehicles/Vehicle0
print-active Canvas/DriveCanvas/Controls
print DriveCam mode
seconds 0.3
print Levels/Level1/Course/FinishLine once
seconds 2.5
print Vehicles/Vehicle0 is_kinematic
seconds 5.5
print-active Canvas/LevelComplete
seconds 0.4
print-active Canvas/LevelComplete
)",
                // In a career level the player's arrival records nothing: only an opponent's does.
                {active("Canvas/DriveCanvas/Controls", false), field("DriveCam", "mode", 3),
                 field("Levels/Level1/Course/FinishLine", "once", false), field("Vehicles/Vehicle0", "is_kinematic", true),
                 active("Canvas/LevelComplete", false), active("Canvas/LevelComplete", true)}},
        EndCase{"fail_zone",
                kCareerStart + R"(pref-int "Selected Level" 3
scene Level1
seconds 3.1
enter Levels/Level3/Course/FailZoneLeft Traffic
print-active Canvas/LevelFail
enter Levels/Level3/Course/FailZoneRight Vehicles/Vehicle0
print-active Canvas/LevelFail
print-active Canvas/LevelFail/HitReason
)",
                {active("Canvas/LevelFail", false), active("Canvas/LevelFail", true),
                 active("Canvas/LevelFail/HitReason", true)}},
        EndCase{"time_over",
                kCareerStart + R"(pref-int "Selected Level" 1
scene Level1
seconds 3.1
press Canvas/Primary/EngineButton
set Canvas/Primary/TimeBar/TimerText TimerVal 2
seconds 2.6
print-active Canvas/TimeoverOffer
print-active Canvas/DriveCanvas/Controls
print Vehicles/Vehicle0 is_kinematic
print GameManager timeoverToFail
print-active Canvas/LevelFail
seconds 2
print Canvas/Primary/TimeBar/TimerText TimerVal
)",
                {active("Canvas/TimeoverOffer", true), active("Canvas/DriveCanvas/Controls", false),
                 field("Vehicles/Vehicle0", "is_kinematic", true), field("GameManager", "timeoverToFail", true),
                 active("Canvas/LevelFail", false), field("Canvas/Primary/TimeBar/TimerText", "TimerVal", -2.0)}},
        EndCase{"opponent_rammed",
                kCareerStart + R"(pref-int "Selected Level" 5
scene Level1
seconds 3.1
contact Levels/Level5/Opponent Vehicles/Vehicle0
contact Levels/Level5/Opponent Vehicles/Vehicle0
contact Levels/Level5/Opponent Vehicles/Vehicle0
print-active Canvas/LevelComplete
contact Levels/Level5/Opponent Vehicles/Vehicle0
print Levels/Level5/Opponent zScele
seconds 1.9
print-active Canvas/LevelComplete
seconds 0.2
print-active Canvas/LevelComplete
)",
                {active("Canvas/LevelComplete", false), field("Levels/Level5/Opponent", "zScele", 0.0),
                 active("Canvas/LevelComplete", false), active("Canvas/LevelComplete", true)}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nl::test
