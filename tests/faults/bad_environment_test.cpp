// The program run where its files are not what they should be: no content
// root, a data dir that cannot be used, a disk that is full. Each must say
// what is wrong and leave what was saved as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <functional>
#include <map>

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

// A small filesystem of the test's own, full or read-only for real, where one
// can be mounted (as root, where the container allows it).
class SmallFs {
 public:
  SmallFs(const fs::path& at, const std::string& size) : at_(at) {
    fs::create_directories(at);
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
  }
  ~SmallFs() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  bool set_read_only(bool ro) {
    return ::mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | (ro ? MS_RDONLY : 0), nullptr) == 0;
  }
  // Fills what room is left.
  void fill() {
    std::ofstream out(at_ / "filler", std::ios::binary);
    const std::string block(4096, '\0');
    while (out.write(block.data(), block.size()) && out.flush()) {
    }
  }
  void unfill() { fs::remove(at_ / "filler"); }

 private:
  fs::path at_;
  bool mounted_ = false;
};

nl::test::ChildRun autoplay(const fs::path& data, int level) {
  return nl::test::run_program({"--headless", "--autoplay", "career", "--level", std::to_string(level), "--seed", "1",
                                "--data-dir", data.string(), "--content", NL_SOURCE_DIR "/data"});
}

std::size_t count_of(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// A full disk and a read-only disk: the player plays on with the saved
// progress, is told once, the summary says the level was not saved, the
// saved store reads as it was, and play saves again once the disk allows.
TEST(BadEnvironment, AFullOrReadOnlyDiskIsReportedAndPlaySavesAgainOnceItCan) {
  for (bool full : {true, false}) {
    SCOPED_TRACE(full ? "full" : "read-only");
    nl::test::TempDir tmp;
    SmallFs disk(tmp / "disk", "400k");
    if (!disk.mounted()) GTEST_SKIP() << "no filesystem can be mounted here";
    const fs::path data = tmp / "disk" / "data";
    seed(data);
    const json before = saved(data);
    if (full) {
      disk.fill();
    } else {
      ASSERT_TRUE(disk.set_read_only(true));
    }

    nl::test::ChildRun r = autoplay(data, 3);  // level 3 is open only in the saved progress
    ASSERT_EQ(r.exit_code, 0) << r.err;
    json line = json::parse(r.out, nullptr, false);
    EXPECT_EQ(line["saved"], false) << r.out;
    EXPECT_EQ(line["result"], "complete") << r.out;
    EXPECT_GT(line["xp"].get<int>(), kSavedXp) << "played from the saved XP";
    EXPECT_EQ(count_of(r.err, "will not be saved"), 1u) << r.err;
    EXPECT_EQ(saved(data), before) << "the reader reads the store the disk still holds";
    EXPECT_FALSE(moved_aside(data));

    if (full) {
      disk.unfill();
    } else {
      ASSERT_TRUE(disk.set_read_only(false));
    }
    nl::test::ChildRun again = autoplay(data, 3);
    ASSERT_EQ(again.exit_code, 0) << again.err;
    json line2 = json::parse(again.out, nullptr, false);
    EXPECT_EQ(line2["saved"], true) << again.out << again.err;
    EXPECT_EQ(saved(data).value("XP", 0), line2["xp"].get<int>());
  }
}

// --prefs only looks: whatever it finds, the data dir is left byte for byte.
TEST(BadEnvironment, PrefsOnADamagedStoreSaysWhyAndLeavesEveryFileAsItWas) {
  nl::test::TempDir tmp;
  const fs::path data = tmp / "data";
  nl::test::write_file(nl::prefs_file(data), std::string(8192, '\xff'));
  nl::test::write_file(data / "prefs.sqlite3-wal", "frames a recovery might want");
  auto listing = [&] {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(data)) {
      std::ifstream in(e.path(), std::ios::binary);
      out[e.path().filename().string()] = std::string((std::istreambuf_iterator<char>(in)), {});
    }
    return out;
  };
  const auto before = listing();
  nl::test::ChildRun r = nl::test::run_program({"--prefs", "--data-dir", data.string()});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_THAT(r.err, HasSubstr("cannot read the store " + nl::prefs_file(data).string() + ": not an SQLite file"));
  EXPECT_EQ(listing(), before);

  if (::geteuid() != 0) {  // root enters any dir
    fs::permissions(data, fs::perms::none);
    nl::test::ChildRun shut = nl::test::run_program({"--prefs", "--data-dir", data.string()});
    fs::permissions(data, fs::perms::owner_all);
    EXPECT_EQ(shut.exit_code, 2) << shut.out;
    EXPECT_THAT(shut.err, HasSubstr("cannot use the data dir " + data.string()));
  }
}

}  // namespace
