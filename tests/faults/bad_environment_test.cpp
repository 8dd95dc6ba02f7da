// The program run where its files are not what they should be: no content
// root, a data dir that cannot be used, a disk that is full. Each must say
// what is wrong and leave what was saved as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <nlohmann/json.hpp>

#include "app/app_test_util.hpp"
#include "faults/child_process.hpp"
#include "platform/store/data_dir.hpp"
#include "platform/store/sqlite_prefs.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::HasSubstr;

constexpr std::int32_t kSavedXp = 1234;

void seed(const fs::path& data_dir) {
  auto prefs = nl::SqlitePrefs::open(nl::prefs_file(data_dir));
  prefs->set_int("TermsShown", 1);
  prefs->set_int("RatedByUser", 1);
  prefs->set_int("XP", kSavedXp);
  prefs->set_int("Levels Unlocked", 3);
}

json saved(const fs::path& data_dir) {
  nl::test::ChildRun r = nl::test::run_program({"--prefs", "--data-dir", data_dir.string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return json::parse(r.out, nullptr, false);
}

bool moved_aside(const fs::path& data_dir) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(data_dir, ec))
    if (e.path().filename().string().find(".corrupt-") != std::string::npos) return true;
  return false;
}

// A career level completed: the XP count and the unlock are written.
const char* kCompleteALevel =
    "pref-int \"Selected Level\" 3\npref-int \"Levels Unlocked\" 3\n"
    "scene Level1\nframes 5\n"
    "call GameManager level_complete_dailoug\nframes 12\n"
    "print-prefs\n";

TEST(BadEnvironment, NoContentRootSaysWhichAndKeepsTheSaves) {
  nl::test::TempDir tmp;
  const fs::path data = tmp / "data";
  seed(data);
  const json before = saved(data);
  for (const fs::path& root : {tmp / "no-such-content", tmp.path()}) {  // missing, and without a build list
    nl::test::ChildRun r = nl::test::run_program(
        {"--headless", "--frames", "10", "--data-dir", data.string(), "--content", root.string()});
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_THAT(r.err, HasSubstr(root.string())) << "the message names the content root";
    EXPECT_EQ(saved(data), before);
    EXPECT_FALSE(moved_aside(data));
  }
}

TEST(BadEnvironment, DataDirThatIsAFileIsRefusedAndLeftAsItWas) {
  nl::test::TempDir tmp;
  const fs::path file = tmp / "not-a-dir";
  nl::test::write_file(file, "player notes\n");
  for (const fs::path& dir : {file, file / "inside"}) {
    nl::test::ChildRun run = nl::test::run_program({"--headless", "--frames", "10", "--data-dir", dir.string()});
    EXPECT_EQ(run.exit_code, 2) << run.err;
    EXPECT_THAT(run.err, HasSubstr("cannot use the data dir " + dir.string()));

    nl::test::ChildRun dump = nl::test::run_program({"--prefs", "--data-dir", dir.string()});
    EXPECT_EQ(dump.exit_code, 2) << dump.out;
    EXPECT_THAT(dump.err, HasSubstr("cannot use the data dir " + dir.string()));
  }
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "player notes\n");
}

TEST(BadEnvironment, StoreThatIsADirectoryIsKeptAndPlayStartsFromDefaults) {
  nl::test::TempDir tmp;
  const fs::path data = tmp / "data";
  fs::create_directories(nl::prefs_file(data));
  nl::test::write_file(nl::prefs_file(data) / "keep.txt", "x");
  nl::test::ChildRun r =
      nl::test::run_program({"--headless", "--data-dir", data.string(), "--script", "-"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("is not a valid store"));
  EXPECT_TRUE(moved_aside(data));
  bool kept = false;
  for (const auto& e : fs::directory_iterator(data))
    kept = kept || fs::exists(e.path() / "keep.txt");
  EXPECT_TRUE(kept);
}

TEST(BadEnvironment, DiskFillingUpDuringPlaySaysSoAndKeepsWhatWasSaved) {
  nl::test::TempDir tmp;
  const fs::path data = tmp / "data";
  seed(data);
  // The player moves the volume slider about before the level ends: a dozen
  // commits, more than the limit below leaves room for.
  std::string play = "pref-int \"Selected Level\" 3\npref-int \"Levels Unlocked\" 3\nscene Level1\nframes 5\n";
  for (int i = 1; i <= 12; ++i) play += "pref-float savedVolume 0." + std::to_string(i) + "\n";
  play += "call GameManager level_complete_dailoug\nframes 12\nprint-prefs\n";
  const fs::path script = tmp / "complete.script";
  nl::test::write_file(script, play);

  // Room for the store to open (its 32 KiB index file) and for a few commits
  // in its log, not for all of them.
  nl::test::ChildRun r = nl::test::run_program(
      {"--headless", "--memory-mb", "4096", "--data-dir", data.string(), "--script", script.string()},
      /*fsize_blocks=*/72);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("could not save"));
  // The run itself went on with the values it could not save.
  json in_run = json::parse(r.out.substr(0, r.out.find('\n')), nullptr, false);
  ASSERT_TRUE(in_run.contains("prefs")) << r.out;
  EXPECT_EQ(in_run["prefs"]["XP"], kSavedXp + 2200);
  EXPECT_EQ(in_run["prefs"]["Levels Unlocked"], 4);

  // The next launch finds the store valid with what was there: the level's
  // unlock and award go together, so neither was saved.
  EXPECT_FALSE(moved_aside(data));
  const json after = saved(data);
  EXPECT_EQ(after.value("XP", 0), kSavedXp);
  EXPECT_EQ(after.value("Levels Unlocked", 0), 3);

  // With room again the game saves as before.
  nl::test::ChildRun again = nl::test::run_program(
      {"--headless", "--memory-mb", "4096", "--data-dir", data.string(), "--script", script.string()});
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(saved(data).value("XP", 0), kSavedXp + 2200);
  EXPECT_EQ(saved(data).value("Levels Unlocked", 0), 4);
}

TEST(BadEnvironment, FullDiskAtStartRunsWithoutSavingAndLeavesTheStore) {
  nl::test::TempDir tmp;
  const fs::path script = tmp / "complete.script";
  nl::test::write_file(script, kCompleteALevel);
  for (bool fresh : {true, false}) {
    const fs::path data = tmp / (fresh ? "fresh" : "saved");
    if (!fresh) {
      seed(data);
      nl::SqlitePrefs::open(nl::prefs_file(data))->save();
    }
    const json before = fresh ? json::object() : saved(data);
    nl::test::ChildRun r = nl::test::run_program(
        {"--headless", "--memory-mb", "4096", "--data-dir", data.string(), "--script", script.string()},
        /*fsize_blocks=*/0);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("this run's values will not be saved"));
    EXPECT_FALSE(moved_aside(data));
    EXPECT_EQ(saved(data), before) << (fresh ? "fresh" : "saved");
  }
}

}  // namespace
