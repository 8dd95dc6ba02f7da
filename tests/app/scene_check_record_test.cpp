// Start-up checks every scene once per build and content: a record of a
// passed check lets later starts skip it only while every file it read, and
// the build, are what they were.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_test_util.hpp"
#include "app/build_info.hpp"
#include "app/session.hpp"
#include "platform/scene_data/check_record.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/scene_data/temp_content.hpp"

namespace nl::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Temporary content is checked, the list of files read is saved as a record in a private cache,
// and then something is changed to see whether the record still counts as current. The first test
// goes through open_session as a real start does; the others call Content and SceneCheckRecord
// directly. Every test sets up its CacheHome before it asks for a record, because the record's
// place depends on that variable.
const char* kGoodCrate = R"({"name": "Crate", "components": [{"type": "RigidBody", "mass": 5}]})";

TempContent crate_content() {
  return TempContent({{"scenes/build_list.json", R"([{"name": "Only", "file": "scenes/Only.json"}])"},
                      {"scenes/Only.json", R"({"objects": [{"prefab": "Crate", "name": "A"}]})"},
                      {"prefabs/Crate.json", kGoodCrate},
                      {"prefabs/Unused.json", R"({"name": "Unused"})"}});
}

/// XDG_CACHE_HOME pointed at a dir of its own for the test.
struct CacheHome {
  TempDir dir;
  std::string before;
  // Tells an unset variable from one set to an empty string, so the destructor can put back
  // exactly what was there.
  bool had;
  CacheHome() {
    const char* b = getenv("XDG_CACHE_HOME");
    had = b != nullptr;
    // Copied into a string because the setenv below may invalidate the pointer getenv returned.
    if (had) before = b;
    setenv("XDG_CACHE_HOME", dir.path().c_str(), 1);
  }
  ~CacheHome() {
    if (had) setenv("XDG_CACHE_HOME", before.c_str(), 1);
    else unsetenv("XDG_CACHE_HOME");
  }
};

std::string read_text(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Builds a new object on each call, so current() is answered from the files on disk and not from
// what an earlier object remembers.
SceneCheckRecord record_of(const TempContent& c, const std::string& program = SceneCheckRecord::this_program(app::version_line())) {
  return SceneCheckRecord(SceneCheckRecord::default_dir(), c.root(), program);
}

TEST(SceneCheckRecord, StartUpSkipsTheCheckWhileNothingChangedAndABrokenPrefabStillStopsIt) {
  CacheHome cache;
  TempContent content = crate_content();
  TempDir data;
  app::RunOptions o;
  o.headless = true;
  o.content = content.root();
  o.data_dir = data.path();
  { auto s = app::open_session(o); }
  EXPECT_TRUE(record_of(content).current()) << "a passed check is recorded";
  { auto s = app::open_session(o); }
  // The first session was closed at the end of its block, so this line comes from a second start
  // that found the record.
  EXPECT_THAT(read_text(data / "nitrolane.log"), HasSubstr("scenes unchanged since they passed the check"));

  // With "mas" for "mass" the file differs from the recorded one, so the check runs again, and its
  // error has to name both the file and the field.
  content.write("prefabs/Crate.json", R"({"name": "Crate", "components": [{"type": "RigidBody", "mas": 5}]})");
  try {
    auto s = app::open_session(o);
    ADD_FAILURE() << "started on a broken prefab";
  } catch (const app::StartupError& e) {
    EXPECT_THAT(e.what(), HasSubstr("Crate.json"));
    EXPECT_THAT(e.what(), HasSubstr("mas"));
  }
  EXPECT_FALSE(record_of(content).current());
}

TEST(SceneCheckRecord, AnyChangeToWhatTheCheckReadOrToTheBuildMakesTheRecordStale) {
  struct Case {
    const char* name;
    std::function<void(TempContent&, const fs::path& record)> change;
    bool stale;
  };
  const Case cases[] = {
      {"nothing", [](TempContent&, const fs::path&) {}, false},
      {"a prefab the scene does not use", [](TempContent& c, const fs::path&) { c.write("prefabs/Unused.json", "{}"); },
       false},
      {"one byte of the scene",
       [](TempContent& c, const fs::path&) { c.write("scenes/Only.json", R"({"objects": [{"prefab": "Crate", "name": "B"}]})"); },
       true},
      {"the prefab it uses, same size",
       [](TempContent& c, const fs::path&) {
         // Mass 6 for mass 5 keeps the byte count the same, so a comparison of sizes alone would
         // miss this change.
         c.write("prefabs/Crate.json", R"({"name": "Crate", "components": [{"type": "RigidBody", "mass": 6}]})");
       },
       true},
      {"the build list", [](TempContent& c, const fs::path&) { c.write("scenes/build_list.json", "[]"); }, true},
      {"the prefab gone", [](TempContent& c, const fs::path&) { fs::remove(c.root() / "prefabs/Crate.json"); }, true},
      {"the record cut short",
       [](TempContent&, const fs::path& r) {
         const std::string text = read_text(r);
         std::ofstream(r, std::ios::trunc) << text.substr(0, text.size() / 2);
       },
       true},
      {"the record garbled", [](TempContent&, const fs::path& r) { std::ofstream(r, std::ios::trunc) << "\x01\x02 junk"; },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cache and content are new for each case, so a damaged record or a removed prefab does not
    // carry over into the next.
    CacheHome cache;
    TempContent content = crate_content();
    {
      Content checked = Content::open(content.root());
      // The check has to run before files_read() is saved, since the record covers the files it
      // read.
      checked.check_all_scenes();
      record_of(content).save(checked.files_read());
    }
    // Without this, a case expecting a stale record would also pass if no record had been saved at
    // all.
    ASSERT_TRUE(record_of(content).current());
    c.change(content, record_of(content).file());
    EXPECT_EQ(record_of(content).current(), !c.stale);
  }
  // Another build of the game never trusts this one's record.
  CacheHome cache;
  TempContent content = crate_content();
  Content checked = Content::open(content.root());
  checked.check_all_scenes();
  record_of(content).save(checked.files_read());
  EXPECT_FALSE(record_of(content, "nitrolane 0.0.1 (another build)").current());
  // Asking on behalf of another build must leave this build's record usable.
  EXPECT_TRUE(record_of(content).current());
}

TEST(SceneCheckRecord, SavingOneLeavesTheNewestEightInTheCache) {
  CacheHome cache;
  const fs::path dir = SceneCheckRecord::default_dir();
  fs::create_directories(dir);
  const auto now = fs::file_time_type::clock::now();
  for (int i = 0; i < 12; ++i) {
    const fs::path old = dir / ("scene-check-old" + std::to_string(i));
    std::ofstream(old) << "nitrolane scene check 1\n";
    // Higher numbers are newer: old0 is 24 hours old and old11 is 13. The time is set after the
    // temporary stream has closed, so writing the file cannot move it again.
    fs::last_write_time(old, now - std::chrono::hours(24 - i));
  }
  // Has neither the name nor the first line of a record, so it must survive and not count towards
  // the eight.
  std::ofstream(dir / "not-a-record") << "kept";
  TempContent content = crate_content();
  Content checked = Content::open(content.root());
  checked.check_all_scenes();
  record_of(content).save(checked.files_read());

  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  std::vector<std::string> want = {"not-a-record", record_of(content).file().filename().string()};
  // Twelve old records and the new one make thirteen; keeping eight leaves the new one and old5 to
  // old11, and drops old0 to old4.
  for (int i = 5; i < 12; ++i) want.push_back("scene-check-old" + std::to_string(i));
  // Directory order is unspecified and "old10" sorts before "old5" as text, so both lists are
  // sorted the same way before they are compared.
  std::sort(want.begin(), want.end());
  EXPECT_EQ(left, want);
  EXPECT_TRUE(record_of(content).current());
}

}  // namespace
}  // namespace nl::test
