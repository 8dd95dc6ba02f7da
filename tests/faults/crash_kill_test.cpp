// The shipped program killed with SIGKILL at seeded random instants while it
// counts XP up, unlocks a level, buys vehicles, changes settings and loads
// scenes; after every kill the data dir must hold a valid store whose values
// are exactly the ones saved by the last step the program reported, or by the
// step after it (the one it may have been in the middle of).
//
// NL_CRASH_KILLS sets the number of kills (default 40, a few seconds);
// NL_CRASH_SEED the seed (default fixed, so a failure repeats).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/app_test_util.hpp"
#include "faults/child_process.hpp"
#include "platform/engine/log.hpp"
#include "platform/store/data_dir.hpp"
#include "platform/store/sqlite_prefs.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t kStartXp = 100000;
constexpr std::int32_t kXpStep = 200;  // every XP change of the game is a multiple of this
constexpr int kCycles = 6;
constexpr int kPrices[] = {0, 4400, 8800, 13200, 19800, 30800};  // Main_Menu's VehicleSelection.xps

// The keys the harness follows; everything else (consent, remote settings) is
// written too but is not what a kill can cost the player.
const std::vector<std::string>& tracked_keys() {
  static const std::vector<std::string> keys = {
      "XP",          "Levels Unlocked", "Quality",    "savedVolume", "savedMusicVolume", "unLockCar1",
      "unLockCar2",  "unLockCar3",      "unLockCar4", "unLockCar5",  "unLockCar6"};
  return keys;
}

json tracked(const json& prefs) {
  json t = json::object();
  for (const auto& k : tracked_keys()) t[k] = prefs.contains(k) ? prefs.at(k) : json();
  return t;
}

void seed_store(const fs::path& data_dir) {
  auto prefs = nl::SqlitePrefs::open(nl::prefs_file(data_dir));
  prefs->set_int("TermsShown", 1);
  prefs->set_int("userConsent", 0);
  prefs->set_int("RatedByUser", 1);  // no rating prompt: every completion counts XP
  prefs->set_int("Mode", 0);
  prefs->set_int("Selected Level", 1);
  prefs->set_int("Levels Unlocked", 1);
  prefs->set_int("XP", kStartXp);
  prefs->set_int("Quality", 3);
  prefs->set_float("savedVolume", 1.0f);
  prefs->set_float("savedMusicVolume", 1.0f);
  prefs->set_int("unLockCar1", 1);
}

// Each step that changes a followed key is followed by print-prefs, and no
// two such changes happen between two print-prefs: the printed snapshots are
// then every state the store can be in.
std::string scenario() {
  std::ostringstream s;
  s << "scene Main_Menu\nprint-prefs\n";
  const int qualities[] = {2, 4, 3};
  for (int c = 0; c < kCycles; ++c) {
    const int unlocked = 1 + c;
    s << "call Menu UpdateXpUi\nprint-prefs\n";
    s << "call Menu settingsDialoug true\n";
    s << "call Menu changeQuality_Settings " << qualities[c % 3] << "\nprint-prefs\n";
    s << "slide Canvas/Settings/VolumeRow/Volume " << 0.2 * (c % 5) << "\nprint-prefs\n";
    s << "slide Canvas/Settings/MusicRow/Music " << 1.0 - 0.2 * (c % 5) << "\nprint-prefs\n";
    s << "call Menu settingsDialoug false\n";
    if (c + 1 < 6) s << "set Menu carNo " << c + 1 << "\ncall Menu VehicleSelection.BuyButtonClicked\nprint-prefs\n";
    s << "pref-int \"Selected Level\" " << unlocked << "\n";
    s << "scene Level1\nframes 3\n";
    s << "call GameManager level_complete_dailoug\nprint-prefs\n";
    for (int f = 0; f < 12; ++f) s << "frames 1\nprint-prefs\n";
    s << "press Canvas/LevelComplete/NextButton\nprint-prefs\n";
  }
  return s.str();
}

std::vector<json> snapshots(const std::string& out) {
  std::vector<json> snaps;
  for (const auto& line : nl::test::lines_of(out)) {
    if (line.rfind("{\"prefs\":", 0) != 0) continue;
    json j = json::parse(line, nullptr, false);
    if (!j.is_discarded()) snaps.push_back(tracked(j.at("prefs")));
  }
  return snaps;
}

// How many snapshots a run has printed so far, without parsing them.
std::size_t reported_steps(const std::string& out) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = out.find("{\"prefs\":", at)) != std::string::npos; ++at) ++n;
  return n;
}

std::vector<std::string> run_args(const fs::path& dir, const fs::path& script) {
  return nl::test::program_argv(
      {"--headless", "--memory-mb", "4096", "--data-dir", dir.string(), "--script", script.string()});
}

struct KillResult {
  bool killed = false;  // false: the run ended before its instant
  std::string failure;  // empty when every check held
};

// Checks the data dir as the next launch would find it.
std::string check_after_kill(const fs::path& dir, const std::vector<json>& reference, std::size_t reported,
                             const json& seed_state) {
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".corrupt-") != std::string::npos)
      return "the store was moved aside as invalid: " + e.path().filename().string();

  nl::test::ChildRun dump = nl::test::run_program({"--prefs", "--data-dir", dir.string()});
  if (dump.exit_code != 0) return fmt::format("--prefs exited {}: {}", dump.exit_code, dump.err);
  json prefs = json::parse(dump.out, nullptr, false);
  if (prefs.is_discarded()) return "--prefs printed no JSON: " + dump.out;
  json state = tracked(prefs);

  const std::int64_t xp = state.value("XP", json(0)).get<std::int64_t>();
  if ((xp - kStartXp) % kXpStep != 0)
    return fmt::format("XP {} is no value the game writes (start {}, step {})", xp, kStartXp, kXpStep);
  const json& before = reported == 0 ? seed_state : reference[reported - 1];
  if (state.at("Levels Unlocked").get<int>() < before.at("Levels Unlocked").get<int>())
    return fmt::format("\"Levels Unlocked\" went down to {}", state.at("Levels Unlocked").dump());
  const bool next_ok = reported < reference.size() && state == reference[reported];
  for (int car = 2; car <= 6; ++car) {
    const std::string key = fmt::format("unLockCar{}", car);
    if (state.at(key) != before.at(key) && !next_ok)
      return fmt::format("{} changed to {} with XP at {}: the price ({}) and the unlock were not saved together", key,
                         state.at(key).dump(), xp, kPrices[car - 1]);
  }
  // Exactly the last reported state, or the next one.
  if (state == before || next_ok) return {};
  return fmt::format("after {} reported steps the store holds {}; expected {} or {}", reported, state.dump(),
                     before.dump(), reported < reference.size() ? reference[reported].dump() : "nothing newer");
}

TEST(CrashKill, EverySavedValueSurvivesAKillAtAnyInstant) {
  const char* kills_env = std::getenv("NL_CRASH_KILLS");
  const char* seed_env = std::getenv("NL_CRASH_SEED");
  const int kills = kills_env ? std::max(1, std::atoi(kills_env)) : 40;
  const unsigned seed = seed_env ? static_cast<unsigned>(std::strtoul(seed_env, nullptr, 10)) : 20261222u;

  nl::test::TempDir tmp;
  const fs::path script = tmp / "scenario.script";
  nl::test::write_file(script, scenario());

  // The reference run, not killed: every state the store passes through, and
  // how long the steps take once the first one is reported.
  json seed_state;
  std::vector<json> reference;
  double ops_seconds = 0;
  {
    const fs::path dir = tmp / "reference";
    seed_store(dir);
    {
      auto prefs = nl::SqlitePrefs::open(nl::prefs_file(dir));
      std::vector<nl::PrefEntry> all = prefs->all();
      json j = json::object();
      for (auto& e : all)
        std::visit([&](const auto& v) { j[e.key] = v; }, e.value);
      seed_state = tracked(j);
    }
    nl::test::Child child(run_args(dir, script));
    ASSERT_TRUE(child.started());
    child.read_first_line();
    const auto first = Clock::now();
    nl::test::ChildRun r = child.finish();
    ops_seconds = std::chrono::duration<double>(Clock::now() - first).count();
    ASSERT_EQ(r.exit_code, 0) << r.out;
    reference = snapshots(r.out);
    ASSERT_GT(reference.size(), 100u);
    // The scenario did what it is meant to: XP counted, levels and vehicles bought.
    const json& last = reference.back();
    EXPECT_EQ(last.at("Levels Unlocked"), 1 + kCycles);
    for (int car = 2; car <= 6; ++car) EXPECT_EQ(last.at(fmt::format("unLockCar{}", car)), 1);
    EXPECT_EQ(last.at("XP"), kStartXp + kCycles * (2000 + 11 * kXpStep) - (4400 + 8800 + 13200 + 19800 + 30800));
    EXPECT_NE(last.at("savedVolume"), seed_state.at("savedVolume"));
    // A level's unlock and its whole award are one commit: no state the store
    // passes through (and so none a kill can leave) holds one without the other.
    for (std::size_t i = 1; i < reference.size(); ++i) {
      if (reference[i].at("Levels Unlocked") != reference[i - 1].at("Levels Unlocked")) {
        EXPECT_EQ(reference[i].at("XP").get<int>() - reference[i - 1].at("XP").get<int>(), 11 * kXpStep)
            << "step " << i << ": the unlock was saved without the level's award";
      }
    }
  }

  std::atomic<int> next{0}, landed{0}, attempts{0};
  std::mutex mu;
  std::vector<std::string> failures;
  const int max_attempts = kills * 2;
  auto worker = [&] {
    for (;;) {
      const int i = attempts.fetch_add(1);
      if (i >= max_attempts || landed.load() >= kills) return;
      std::mt19937 rng(seed + static_cast<unsigned>(i));
      // Even runs: any instant of the steps. Odd runs: just after a chosen
      // step was reported, where the next step's write is likeliest to be
      // under way (a random instant rarely lands inside a 30 µs commit).
      const bool aimed = i % 2 == 1;
      const double at = aimed ? std::uniform_real_distribution<double>(0.0, 400e-6)(rng)
                              : std::uniform_real_distribution<double>(0.0, ops_seconds)(rng);
      const std::size_t after_step = std::uniform_int_distribution<std::size_t>(1, reference.size() - 1)(rng);
      const fs::path dir = tmp / fmt::format("kill-{}", i);
      seed_store(dir);
      nl::test::Child child(run_args(dir, script));
      if (!child.started()) continue;
      child.read_first_line();
      bool running = true;
      if (aimed) {
        while (running && reported_steps(child.out()) < after_step) running = child.read_some_output();
      }
      if (running)
        running = child.read_until(Clock::now() +
                                   std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(at)));
      if (running) ::kill(child.pid(), SIGKILL);
      nl::test::ChildRun r = child.finish();
      const bool killed = r.signal == SIGKILL;
      if (killed) landed.fetch_add(1);
      const std::size_t reported = snapshots(r.out).size();
      std::string why = check_after_kill(dir, reference, reported, seed_state);
      if (!killed && r.exit_code != 0) why = fmt::format("the run exited {} before its kill", r.exit_code);
      if (!why.empty()) {
        std::lock_guard lock(mu);
        failures.push_back(fmt::format("kill {} at {:.6f} s{}: {}", i, at, aimed ? fmt::format(" after step {}", after_step) : "", why));
      }
      std::error_code ec;
      fs::remove_all(dir, ec);
      ++next;
    }
  };
  const unsigned n_workers = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 8u);
  std::vector<std::thread> pool;
  for (unsigned w = 0; w < n_workers; ++w) pool.emplace_back(worker);
  for (auto& t : pool) t.join();

  std::cout << fmt::format("[ CrashKill ] {} kills landed in {} runs (seed {}, {} states, {:.3f} s of steps)\n",
                           landed.load(), next.load(), seed, reference.size(), ops_seconds);
  for (const auto& f : failures) ADD_FAILURE() << f;
  EXPECT_GE(landed.load(), kills);
}

}  // namespace
