// Recorded levels play back exactly: the autopilot's runs, a run with a pause,
// a restart and a continue, and the runs kept in tests/fixtures/replays (a
// change to the game that makes an old run drift fails here: bump the replay
// version and run scripts/record_replays). A damaged or other-version file is
// refused before anything plays, and a replay leaves the saved game alone.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <algorithm>
#include <string>

#include "../app/app_test_util.hpp"
#include "replays/replay_file.hpp"

namespace nl::test {
namespace {

namespace fs = std::filesystem;

// The status stays -1 when the process could not be started or did not exit normally, a value no
// real exit code has.
struct Result {
  int status = -1;
  std::string out, err;
};

// Runs the game with input as its standard input and keeps its two output streams apart: stdout
// comes through the pipe, stderr goes to a scratch file read afterwards. The scratch directory
// belongs to this call, so runs do not share these files.
Result run(const std::string& args, const std::string& input = "") {
  TempDir scratch;
  const fs::path err_file = scratch / "stderr";
  write_file(scratch / "stdin", input);
  const std::string cmd = "NL_QUIET=1 '" + std::string(NL_BINARY) + "' --content '" NL_SOURCE_DIR "/data' " + args +
                          " <'" + (scratch / "stdin").string() + "' 2>'" + err_file.string() + "'";
  Result r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  // Closing the pipe waits for the process to end, so the stderr file is complete when it is read
  // below.
  const int raw = ::pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(err_file);
  r.err.assign(std::istreambuf_iterator<char>(in), {});
  return r;
}

// Binary mode keeps the bytes exact, since callers alter single bytes or compare whole files. A
// file that cannot be opened gives an empty string.
std::string bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The leading space lets callers append this straight to their other arguments.
std::string dir_arg(const fs::path& d) { return " --data-dir '" + d.string() + "'"; }

/// The summary a replay prints, or a note of why it did not play.
std::string replay(const fs::path& file, const fs::path& data) {
  const Result r = run("--headless --replay '" + file.string() + "'" + dir_arg(data));
  // A failure comes back as text that cannot equal a summary line, so the caller's comparison
  // fails and shows the reason.
  if (r.status != 0) return "status " + std::to_string(r.status) + ": " + r.err;
  return r.out;
}

// Reads the summary stored in the recording without playing it. The newline matches the one the
// game prints, so the result can be compared directly with what replay() returns.
std::string recorded_summary(const fs::path& file) { return replays::read(file).summary.line() + "\n"; }

// One autopilot run to record: name becomes the test's suffix, unlock is fed to a script run as
// standard input, and args choose the mode, level and seed.
struct Played {
  const char* name;
  const char* unlock;  // saved before the run
  const char* args;
};

class RecordedRun : public ::testing::TestWithParam<Played> {};

TEST_P(RecordedRun, PlaysBackWithTheRecordedSummary) {
  const Played& c = GetParam();
  TempDir data;
  // The unlock script runs as its own process first, so the preference is already in the data
  // directory when the autopilot starts. An empty unlock is a script with no lines.
  ASSERT_EQ(run("--headless --script -" + dir_arg(data.path()), c.unlock).status, 0);
  const Result played = run(std::string("--headless --memory-mb 4096 ") + c.args + dir_arg(data.path()));
  ASSERT_EQ(played.status, 0) << played.err;
  const nlohmann::json autoplay = nlohmann::json::parse(played.out);
  const fs::path last = data / "replays/last.nlr";
  ASSERT_TRUE(fs::exists(last));
  EXPECT_LT(fs::file_size(last), 400u * 1024) << "a level's replay stays a few hundred KB";

  const std::string summary = replay(last, data.path());
  EXPECT_EQ(summary, recorded_summary(last));
  const nlohmann::json line = nlohmann::json::parse(summary, nullptr, false);
  ASSERT_TRUE(line.is_object()) << summary;
  // The summary check above compares the replay with its own file; these compare it with what the
  // autopilot run reported, so a wrongly recorded summary is noticed too.
  EXPECT_EQ(line["result"], autoplay["result"]);
  EXPECT_EQ(line["mode"], autoplay["mode"]);
  EXPECT_EQ(line["stars"], autoplay["stars"]);
  // The level alone: fewer frames than the whole run through the menus.
  EXPECT_LT(line["frames"].get<int>(), autoplay["frames"].get<int>());
  // Playing the same file again also shows that the first replay left behind nothing that changes
  // the next one.
  EXPECT_EQ(summary, replay(last, data.path())) << "a second replay plays the same";
}

INSTANTIATE_TEST_SUITE_P(
    Replay, RecordedRun,
    ::testing::Values(Played{"career_1", "", "--autoplay career --level 1 --seed 11"},
                      Played{"career_2_desert", "pref-int \"Levels Unlocked\" 3",
                             "--autoplay career --level 2 --env 1 --seed 12"},
                      Played{"career_3_snow", "pref-int \"Levels Unlocked\" 3",
                             "--autoplay career --level 3 --env 2 --seed 13"},
                      Played{"race", "pref-int \"Levels Unlocked\" 3",
                             "--autoplay race --env 1 --difficulty 2 --seed 14"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Replay, ARunWithAPauseARestartAndAContinuePlaysBack) {
  TempDir data;
  // The first attempt is dropped by the restart and the second is paused and resumed. The 100 game
  // seconds run past the time limit so that the offer appears; after the continue, 80 more outlast
  // the added 70 and bring the offer back, and closing it fails the level.
  write_file(data / "run.script", R"(pref-int Mode 0
pref-int "Selected Level" 1
pref-int "Levels Unlocked" 2
scene Main_Menu
frames 2
scene Level1
seconds 3.2
press Canvas/Primary/EngineButton
key up
press Canvas/Primary/Group1/PauseButton
seconds 1
press Canvas/PauseDialog/RestartButton
seconds 3.2
press Canvas/Primary/EngineButton
press Canvas/Primary/Group1/PauseButton
seconds 1
press Canvas/PauseDialog/ResumeButton
game-seconds 100
print-active Canvas/TimeoverOffer
press Canvas/TimeoverOffer/WatchButton
seconds 8
print-active Canvas/TimeoverOffer
game-seconds 80
press Canvas/TimeoverOffer/CloseButton
frames 5
print-active Canvas/LevelFail
)");
  // The data directory is a subdirectory, which keeps the script file out of the game's own files.
  const Result r = run("--headless --script '" + (data / "run.script").string() + "'" + dir_arg(data / "d"));
  ASSERT_EQ(r.status, 0) << r.err;
  // The offer came up, the video's continue took it away, and the second time over failed the level.
  EXPECT_EQ(r.out,
            "{\"target\":\"Canvas/TimeoverOffer\",\"active\":true}\n"
            "{\"target\":\"Canvas/TimeoverOffer\",\"active\":false}\n"
            "{\"target\":\"Canvas/LevelFail\",\"active\":true}\n");
  const fs::path last = data / "d/replays/last.nlr";
  const replays::Replay recorded = replays::read(last);
  EXPECT_EQ(recorded.summary.result, "fail");
  // Neither the 100 nor the 80 game seconds of the script could pass 150 alone, so the total has
  // to include play on both sides of the continue.
  EXPECT_GT(recorded.summary.game_seconds, 150) << "the run after the restart, with its 70 s continue";
  EXPECT_EQ(replay(last, data / "d"), recorded.summary.line() + "\n");
}

TEST(Replay, ABadFileIsRefusedBeforeAnythingPlays) {
  TempDir data;
  // The bad files are made from a real recording, so the altered copies each differ from a
  // playable file in one known way.
  ASSERT_EQ(run("--headless --autoplay career --level 1 --seed 3" + dir_arg(data.path())).status, 0);
  const std::string good = bytes_of(data / "replays/last.nlr");
  // Writes the version into bytes 4 to 7, lowest byte first: 0x0102 becomes 02 01 00 00. The
  // checksum is not recomputed, yet a version message is expected, so the reader must not report a
  // checksum mismatch first.
  const auto with_version = [&](std::uint32_t v) {
    std::string b = good;
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<char>(v >> (8 * i));
    return b;
  };
  std::string flipped = good;
  // Flips a single bit in the middle byte; the length stays the same, so only the checksum can
  // give the expected message.
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x10);
  // The why text is matched as the start of the reason, so "damaged:" for the cut file leaves the
  // rest of the wording open.
  const struct {
    const char* name;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"flipped", flipped, "damaged: the checksum does not match"},
      {"cut short", good.substr(0, good.size() - 100), "damaged:"},
      {"newer", with_version(replays::kFormatVersion + 1), "made by a newer version of the game"},
      {"older", with_version(replays::kFormatVersion - 1), "made by an older version of the game"},
      {"text", "{\"result\":\"complete\"}\n", "not a replay file"},
      {"empty", "", "not a replay file"},
  };
  for (const auto& c : cases) {
    const fs::path f = data / "bad.nlr";
    {
      // The temporary stream closes at the end of this statement, so the bytes are on file before
      // the game opens it. Opening it also truncates, so nothing remains of the previous case.
      std::ofstream(f, std::ios::binary) << c.bytes;
    }
    const Result r = run("--headless --replay '" + f.string() + "'" + dir_arg(data.path()));
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_EQ(r.out, "") << c.name << ": nothing was played";
    EXPECT_NE(r.err.find(std::string("cannot play the replay ") + f.string() + ": " + c.why), std::string::npos)
        << c.name << ": " << r.err;
  }
  // A missing file gives the same exit status as a bad one but its own reason.
  const Result missing = run("--headless --replay '" + (data / "none.nlr").string() + "'" + dir_arg(data.path()));
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("it cannot be opened"), std::string::npos) << missing.err;
}

TEST(Replay, WritesNothingToTheSavedGame) {
  TempDir data;
  ASSERT_EQ(run("--headless --autoplay career --level 1 --seed 4" + dir_arg(data.path())).status, 0);
  // A slower run of the level is kept as the last one, not as the best.
  ASSERT_EQ(run("--headless --autoplay career --level 1 --seed 5" + dir_arg(data.path())).status, 0);
  // Maps each file's relative path to its bytes, so comparing two snapshots notices added, removed
  // and changed files. Names that begin with nitrolane.log are left out, because a replay may
  // write to its log; the prefix test covers names such as nitrolane.log.1 as well.
  const auto snapshot = [&] {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(data.path()))
      if (e.is_regular_file() && e.path().filename().string().rfind("nitrolane.log", 0) != 0)
        files[fs::relative(e.path(), data.path()).string()] = bytes_of(e.path());
    return files;
  };
  const auto before = snapshot();
  // Makes sure the snapshot holds the saved game; otherwise the later comparison could pass
  // without having looked at it.
  ASSERT_TRUE(before.count("prefs.sqlite3"));
  const std::string summary = replay(data / "replays/last.nlr", data.path());
  EXPECT_EQ(summary, recorded_summary(data / "replays/last.nlr"));
  EXPECT_EQ(replay(data / "replays/level-1-best.nlr", data.path()), recorded_summary(data / "replays/level-1-best.nlr"));
  // Comparing inside EXPECT_TRUE keeps a failure from printing the bytes of whole files. It comes
  // after both recordings have been played, so it covers the two replays.
  EXPECT_TRUE(snapshot() == before) << "the store, the replays and every other file are as they were";
  const double best = replays::read(data / "replays/level-1-best.nlr").summary.game_seconds;
  const double last = replays::read(data / "replays/last.nlr").summary.game_seconds;
  EXPECT_LE(best, last) << "the best kept is the faster run";
}

// The parameter is a file name within tests/fixtures/replays.
class KeptRun : public ::testing::TestWithParam<std::string> {};

TEST_P(KeptRun, StillPlaysAsRecorded) {
  // The data directory is new, so the recording has to play correctly without any saved progress
  // beside it.
  TempDir data;
  const fs::path file = fs::path(NL_SOURCE_DIR) / "tests/fixtures/replays" / GetParam();
  const Result r = run("--headless --replay '" + file.string() + "'" + dir_arg(data.path()));
  ASSERT_EQ(r.status, 0) << r.err
                         << "\nThe game plays this run differently now. If that was meant, bump the replay version "
                            "(src/replays/replay_file.hpp) and run scripts/record_replays.";
  EXPECT_EQ(r.out, recorded_summary(file));
}

// Runs while the tests are being registered, before any test starts, so a new recording in the
// directory becomes a test without a change here. A missing directory throws at that point.
std::vector<std::string> kept_runs() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(fs::path(NL_SOURCE_DIR) / "tests/fixtures/replays"))
    if (e.path().extension() == ".nlr") names.push_back(e.path().filename().string());
  // Directory order is unspecified; sorting keeps the order of the tests stable.
  std::sort(names.begin(), names.end());
  return names;
}

// Test names may hold only letters, digits and underscores, so the extension is cut and dashes are
// replaced: level-1.nlr becomes level_1. Cutting four characters is fine because kept_runs() lets
// through only names ending in .nlr.
INSTANTIATE_TEST_SUITE_P(Replay, KeptRun, ::testing::ValuesIn(kept_runs()), [](const auto& info) {
  std::string n = info.param.substr(0, info.param.size() - 4);
  for (char& ch : n)
    if (ch == '-') ch = '_';
  return n;
});

}  // namespace
}  // namespace nl::test

namespace nl::test {
namespace {

// One way to end the level and the dialog it should open. The outcome is pasted into the script,
// so each of its lines must end with a newline.
struct DialogCase {
  const char* name;
  const char* outcome;  // script lines that end the level
  const char* dialog;
  bool as_recorded;  // the outcome came from input the recording holds (not a console call)
};

class ReplayButton : public ::testing::TestWithParam<DialogCase> {};

TEST_P(ReplayButton, PlaysTheRunJustFinishedAndReturnsToTheMenuWithNothingSaved) {
  const DialogCase& c = GetParam();
  TempDir data;
  const std::string dialog = c.dialog;
  // Prints seven lines in a fixed order: the dialog's state, the preferences, then after the
  // button the scene, the dialog's state, later the scene and the preferences again, and last the
  // log. The 115 seconds leave room for the replayed level, at most about 100 game seconds after
  // the 3.2 second start, and for the return to the menu.
  write_file(data / "run.script", std::string(R"(pref-int Mode 0
pref-int "Selected Level" 1
pref-int "Levels Unlocked" 2
scene Main_Menu
frames 2
scene Level1
seconds 3.2
press Canvas/Primary/EngineButton
)") + c.outcome + "frames 5\nprint-active " + dialog + "\nprint-prefs\npress " + dialog +
                                           "/ReplayButton\nframes 3\nprint-scene\nprint-active " + dialog +
                                           "\nseconds 115\nprint-scene\nprint-prefs\nprint-log 40\n");
  const Result r = run("--headless --script '" + (data / "run.script").string() + "'" + dir_arg(data / "d"));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = lines_of(r.out);
  // The checks below go by position, so the count must be right before any line is indexed.
  ASSERT_EQ(lines.size(), 7u) << r.out;
  EXPECT_EQ(lines[0], "{\"target\":\"" + dialog + "\",\"active\":true}");
  // The level again from its start: no dialog yet.
  EXPECT_NE(lines[2].find("\"scene\":\"Level1\""), std::string::npos) << lines[2];
  EXPECT_EQ(lines[3], "{\"target\":\"" + dialog + "\",\"active\":false}");
  // Its outcome held on screen a moment, then the menu; the store as the run left it.
  EXPECT_NE(lines[4].find("\"scene\":\"Main_Menu\""), std::string::npos) << lines[4];
  EXPECT_EQ(lines[5], lines[1]);
  // A dialog opened by a console call is not in the recorded input, so that run's replay is not
  // required to report a match.
  if (c.as_recorded) {
    EXPECT_NE(lines[6].find("replay button: played as recorded"), std::string::npos) << lines[6];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Replay, ReplayButton,
    ::testing::Values(DialogCase{"fail_dialog", "game-seconds 100\npress Canvas/TimeoverOffer/CloseButton\n",
                                 "Canvas/LevelFail", true},
                      DialogCase{"completion_dialog", "call GameManager Gameplay_Script_Handler.level_complete_dailoug\n",
                                 "Canvas/LevelComplete", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nl::test
