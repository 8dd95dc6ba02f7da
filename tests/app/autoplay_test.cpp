// The autopilot end to end: the built program plays career level 1, or a
// race, from a fresh data dir through the shipped menus, and its summary line
// matches what got saved.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app_test_util.hpp"

namespace {

using nl::test::Outcome;
using nl::test::run_binary;

TEST(Autoplay, CareerLevel1FromAFreshDataDirReportsWhatWasSaved) {
  nl::test::TempDir data;
  const std::string where = " --data-dir '" + data.path().string() + "' --content '" NL_SOURCE_DIR "/data'";
  Outcome r = run_binary("--headless --autoplay career --level 1" + where);
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  auto line = nlohmann::ordered_json::parse(r.out);
  std::vector<std::string> keys;
  for (auto& [k, v] : line.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"result", "mode", "level", "stars", "xp", "levels_unlocked", "saved",
                                            "frames", "game_seconds", "wall_seconds"}));
  EXPECT_EQ(line["saved"], true);
  EXPECT_EQ(line["mode"], "career");
  EXPECT_EQ(line["level"], 1);
  ASSERT_TRUE(line["result"] == "complete" || line["result"] == "fail") << r.out;
  EXPECT_GT(line["frames"].get<int>(), 0);
  EXPECT_GT(line["game_seconds"].get<double>(), 0);

  Outcome saved = run_binary("--prefs" + where);
  ASSERT_EQ(saved.status, 0);
  auto prefs = nlohmann::json::parse(saved.out);
  EXPECT_EQ(prefs.value("XP", 0), line["xp"].get<int>());
  EXPECT_EQ(prefs.value("Levels Unlocked", 1), line["levels_unlocked"].get<int>());
  if (line["result"] == "complete") {
    EXPECT_GE(line["stars"].get<int>(), 2);
    EXPECT_EQ(line["levels_unlocked"], 2);
  }
}

// Race mode is locked on a fresh install: the autopilot opens it as a player
// can, with the level list's rewarded video, which opens level 2 and no more.
TEST(Autoplay, RaceFromAFreshDataDirOpensTheModeWithTheLevelListsVideo) {
  nl::test::TempDir data;
  const std::string where = " --data-dir '" + data.path().string() + "' --content '" NL_SOURCE_DIR "/data'";
  Outcome r = run_binary("--headless --autoplay race --seed 7" + where);
  ASSERT_EQ(r.status, 0) << r.out;
  auto line = nlohmann::json::parse(r.out);
  EXPECT_EQ(line["mode"], "race");
  ASSERT_EQ(line["result"], "complete") << r.out;  // first or second: both end in the race completion
  EXPECT_EQ(line["levels_unlocked"], 2);
  if (line["stars"] == 3) {
    EXPECT_EQ(line["xp"], 2200) << r.out;
  }

  Outcome saved = run_binary("--prefs" + where);
  ASSERT_EQ(saved.status, 0);
  auto prefs = nlohmann::json::parse(saved.out);
  EXPECT_EQ(prefs.value("XP", 0), line["xp"].get<int>());
  EXPECT_EQ(prefs.value("Levels Unlocked", 1), 2);
  EXPECT_EQ(prefs.value("Mode", 0), 1);
}

}  // namespace
