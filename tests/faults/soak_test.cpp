// Long play: the autopilot plays level after level in one process, career
// and race, every environment, leaving through Next, Restart and Home. After
// every level the saved XP and "Levels Unlocked" must be exactly what the
// outcomes paid, every scene load must leave the same number of objects and
// routines as the last load of the same scene, no handler may be called for
// an owner that is gone, and the resident size must stay flat.
//
// NL_SOAK_LEVELS sets the number of levels (default 16, a few seconds).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include <fmt/format.h>

#include "ads-and-services/user_consent_manager.hpp"
#include "app/app_test_util.hpp"
#include "app/autopilot_pilot.hpp"
#include "app/session.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/events.hpp"
#include "saved-state/game_constant.hpp"

namespace {

using nl::app::AutoplayMode;
using nl::app::LevelExit;
using nl::app::LevelOutcome;
using nl::app::LevelPlan;
using nl::app::LevelRun;

constexpr AutoplayMode kCareer = AutoplayMode::Career, kRace = AutoplayMode::Race;

// One cycle of the soak. Career levels are taken in order as they open (a
// row asks for at most the highest open level); a vehicle the saved XP
// cannot buy yet is replaced by the first one.
struct Row {
  AutoplayMode mode;
  int level;  // career only
  int env;
  int vehicle;
  int difficulty;  // race only
  LevelExit exit;
};
constexpr Row kCycle[] = {
    {kCareer, 1, 0, 0, 0, LevelExit::Next},    {kRace, 0, 1, 0, 0, LevelExit::Restart},
    {kCareer, 2, 2, 0, 0, LevelExit::Home},    {kCareer, 3, 1, 1, 0, LevelExit::Restart},
    {kRace, 0, 2, 1, 1, LevelExit::Home},      {kCareer, 4, 0, 2, 0, LevelExit::Next},
    {kCareer, 5, 1, 0, 0, LevelExit::Restart}, {kRace, 0, 0, 2, 2, LevelExit::Next},
    {kCareer, 6, 2, 3, 0, LevelExit::Home},    {kCareer, 7, 0, 1, 0, LevelExit::Next},
    {kCareer, 8, 1, 0, 0, LevelExit::Home},    {kCareer, 9, 2, 4, 0, LevelExit::Next},
};

int levels_to_play() {
  const char* v = std::getenv("NL_SOAK_LEVELS");
  return v && std::atoi(v) > 0 ? std::atoi(v) : 16;
}

long resident_kb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

const char* exit_name(LevelExit e) {
  return e == LevelExit::Next ? "Next" : e == LevelExit::Restart ? "Restart" : "Home";
}

TEST(Soak, LevelsBackToBackKeepSavesCountsAndMemoryFlat) {
  nl::test::TempDir dir;
  nl::app::RunOptions o;
  o.headless = true;
  o.data_dir = dir / "data";
  // A copy: the levels must not change under a run that takes minutes.
  std::filesystem::copy(NL_SOURCE_DIR "/data", dir / "content", std::filesystem::copy_options::recursive);
  o.content = dir / "content";
  auto session = nl::app::open_session(o);
  UserConsentManager::preset_answer.reset();  // answered on screen, as a player does
  nl::app::load_first_scene(*session);
  nl::Engine& e = *session->engine;
  nl::Prefs& prefs = e.prefs();
  nl::app::Autopilot pilot(e);

  const int levels = levels_to_play();
  const std::uint64_t gone_owner_calls = nl::calls_to_gone_owners();
  const auto wall_start = std::chrono::steady_clock::now();
  const long rss_start = resident_kb();
  std::map<std::string, LevelRun::Counts> counts_after_load;  // the first load of each kind
  std::map<std::string, int> results;
  std::int32_t xp = prefs.get_int("XP", 0);

  for (int i = 0; i < levels; ++i) {
    const Row& row = kCycle[i % std::size(kCycle)];
    const int open = prefs.get_int(GameConstant::unlockLevelsPref, 1);
    LevelPlan plan;
    plan.mode = row.mode;
    plan.level = row.mode == kCareer ? std::min(row.level, open) : prefs.get_int(GameConstant::currentLevelpref, 1);
    plan.env = row.env;
    plan.vehicle = row.vehicle;
    plan.first_vehicle_if_unaffordable = true;
    plan.difficulty = row.difficulty;
    plan.exit = row.exit;
    plan.max_game_seconds = 300;
    const std::string what = fmt::format("level #{}: {} level {} env {} vehicle {} difficulty {}, leaving by {}", i,
                                         row.mode == kCareer ? "career" : "race", plan.level, plan.env, plan.vehicle,
                                         plan.difficulty, exit_name(plan.exit));
    SCOPED_TRACE(what);
    const bool rated = prefs.get_int("RatedByUser", 0) != 0;

    LevelRun run;
    try {
      run = pilot.play(plan);
    } catch (const nl::app::TimedOut&) {
      FAIL() << "timed out after " << plan.max_game_seconds << " game seconds";
    } catch (const nl::app::CannotPlay& c) {
      FAIL() << "cannot play: " << c.why;
    }

    for (const LevelOutcome& out : run.outcomes)
      std::cout << fmt::format("soak: {}: {} with {} stars, XP {} -> {}\n", what, out.result, out.stars, out.xp_before,
                               out.xp_after);
    // Every level ends with an outcome; a Restart plays it twice.
    ASSERT_EQ(run.outcomes.size(), plan.exit == LevelExit::Restart ? 2u : 1u);
    if (run.price_paid == 0 && !run.daily_prize_seen)
      EXPECT_EQ(run.outcomes.front().xp_before, xp) << "XP changed in the menu";
    else if (!run.daily_prize_seen)
      EXPECT_EQ(run.outcomes.front().xp_before, xp - run.price_paid) << "the garage charged the wrong price";
    else
      EXPECT_GE(run.outcomes.front().xp_before, xp - run.price_paid);

    int open_now = open;
    for (const LevelOutcome& out : run.outcomes) {
      ++results[out.result];
      ASSERT_TRUE(out.result == "complete" || out.result == "fail") << out.result;
      int pays = 0;
      if (out.result == "complete" && plan.mode == kRace) {
        EXPECT_TRUE(out.stars == 2 || out.stars == 3) << out.stars;
        pays = out.stars == 3 ? 2200 : -1100;
      } else if (out.result == "complete") {
        // Levels 3, 6, 9 ask for a rating first; that path pays nothing.
        const bool prompt = plan.level % 3 == 0 && !rated;
        EXPECT_EQ(out.rate_prompt, prompt);
        EXPECT_GE(out.stars, 2);
        pays = prompt ? 0 : 2200;
        if (plan.level == open_now) ++open_now;
      }
      EXPECT_EQ(out.xp_after - out.xp_before, pays) << out.result << " with " << out.stars << " stars";
      xp = out.xp_after;
    }
    EXPECT_EQ(run.outcomes.back().xp_after, prefs.get_int("XP", 0));
    EXPECT_EQ(prefs.get_int(GameConstant::unlockLevelsPref, 1), open_now) << "\"Levels Unlocked\"";

    // Every load of the same scene with the same choices must leave what its first one left.
    for (const LevelRun::Counts& c : run.after_loads) {
      std::string key = c.scene;
      if (c.scene == "Level1")
        key += fmt::format(" {} ({}) env {} vehicle {} difficulty {}", plan.mode == kCareer ? "career" : "race",
                           c.level, plan.env, run.vehicle, plan.difficulty);
      else if (c.scene == "Main_Menu")
        key += i == 0 && &c == &run.after_loads.front() ? " from the consent screen"
                                                        : " after " + run.outcomes.back().left_by;
      auto [first, fresh] = counts_after_load.try_emplace(key, c);
      if (fresh) continue;
      EXPECT_EQ(c.objects, first->second.objects) << "live objects after loading " << key;
      EXPECT_EQ(c.routines, first->second.routines) << "live routines after loading " << key;
      EXPECT_EQ(c.kept_routines, first->second.kept_routines) << "live routines of kept objects after loading " << key;
    }
    EXPECT_EQ(nl::calls_to_gone_owners(), gone_owner_calls);
    if (HasFailure()) break;
  }

  const long rss_end = resident_kb();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  std::cout << fmt::format("soak: {} levels in {:.1f} s wall, {} frames; RSS {} kB at the start, {} kB at the end\n",
                           levels, wall, pilot.frames(), rss_start, rss_end);
  for (const auto& [result, n] : results) std::cout << fmt::format("soak: {} outcome(s) {}\n", n, result);
  for (const auto& [key, c] : counts_after_load)
    std::cout << fmt::format("soak: after loading {}: {} objects, {} routines (and {} of kept objects)\n", key,
                             c.objects, c.routines, c.kept_routines);
  EXPECT_LT(rss_end, rss_start + 64 * 1024) << "resident size grew by " << (rss_end - rss_start) << " kB";
}

// The counter the soak watches must trip when a subscriber's token outlives
// it, and the handler must not run then.
nl::Event<> ping;
std::vector<nl::Subscription> stray_tokens;

struct Listener : nl::Component {
  bool token_outside = false;
  int* heard = nullptr;
  nl::Subscription token;
  void on_start() override {
    nl::Subscription s = ping.subscribe(*this, [this] { ++*heard; });
    if (token_outside)
      stray_tokens.push_back(std::move(s));
    else
      token = std::move(s);
  }
};

TEST(Soak, HandlerOfADestroyedOwnerNeverRunsAndIsCounted) {
  for (bool token_outside : {false, true}) {
    SCOPED_TRACE(token_outside ? "token kept outside its owner" : "token kept by its owner");
    nl::Engine engine;
    int heard = 0;
    nl::SceneObject& o = engine.create_object("Listener");
    auto& l = o.add_component<Listener>();
    l.token_outside = token_outside;
    l.heard = &heard;
    engine.run_frame();
    ping.emit();
    EXPECT_EQ(heard, 1);

    const std::uint64_t before = nl::calls_to_gone_owners();
    o.destroy();
    engine.run_frame();
    ping.emit();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(nl::calls_to_gone_owners() - before, token_outside ? 1u : 0u);
    stray_tokens.clear();
  }
}

}  // namespace
