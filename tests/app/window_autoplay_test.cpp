// The autopilot in the window: from a fresh data dir it plays career level 1,
// and a race, with nothing but events pushed into the window's queue (clicks
// on what it sees, drags of the level list, the ads' close buttons, keys to
// drive), under the offscreen video driver. A small window keeps the
// software renderer quick; the layout scales to it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "app_test_util.hpp"

namespace {

using nl::test::Outcome;

// In the window, under the offscreen driver.
Outcome run_binary(const std::string& args, const char* env = "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0") {
  return nl::test::run_binary(args, env);
}

struct WindowRun {
  nl::test::TempDir data;
  std::string where() const { return " --data-dir '" + data.path().string() + "' --content '" NL_SOURCE_DIR "/data'"; }
  // Seeded: with --fast a run repeats exactly, so a traffic draw that beats the pilot cannot come and go.
  Outcome play(const std::string& args) { return run_binary(args + " --fast --seed 1 --size 320x180" + where()); }
  nlohmann::json prefs() { return nlohmann::json::parse(run_binary("--prefs" + where(), "").out); }
};

TEST(WindowAutoplay, CareerLevel1FromAFreshDataDir) {
  WindowRun w;
  Outcome r = w.play("--autoplay career --level 1");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto line = nlohmann::json::parse(r.out);
  EXPECT_EQ(line["result"], "complete") << r.out;
  EXPECT_EQ(line["levels_unlocked"], 2);
  const auto prefs = w.prefs();
  EXPECT_EQ(prefs.value("Selected Level", 0), 1);
  EXPECT_EQ(prefs.value("XP", 0), line["xp"].get<int>());
  EXPECT_EQ(prefs.value("userConsent", -1), 1) << "the consent question answered by a click";
}

TEST(WindowAutoplay, ARaceFromAFreshDataDir) {
  WindowRun w;
  Outcome r = w.play("--autoplay race");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto line = nlohmann::json::parse(r.out);
  EXPECT_EQ(line["mode"], "race");
  EXPECT_TRUE(line["result"] == "complete" || line["result"] == "fail") << r.out;
  EXPECT_GE(line["levels_unlocked"].get<int>(), 2) << "the rewarded video watched and closed by its close button";
}

// With five levels open the list opens at card 5: card 2 is reached by dragging back.
TEST(WindowAutoplay, AnEarlierCardIsReachedByDraggingTheList) {
  WindowRun w;
  ASSERT_EQ(run_binary("--headless --script - " + w.where() + " <<'EOF'\npref-int \"Levels Unlocked\" 5\nEOF\n", "")
                .status,
            0);
  Outcome r = w.play("--autoplay career --level 2 --max-game-seconds 12");
  EXPECT_EQ(w.prefs().value("Selected Level", 0), 2) << r.out;
}

}  // namespace
