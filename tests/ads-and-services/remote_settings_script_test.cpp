/*
 * Drives the remote settings script through fetches with a prepared source and checks what ends up
 * in the stored "RemoteConfigCheck" switch. Each test builds a run, which configures the shared
 * service with a fixed clock, then sets the service's source, and only then starts the script,
 * which fetches by itself. Progress is followed through the log: a test steps the engine until an
 * expected line appears and then reads the preferences. Stored and remote values are mostly chosen
 * to differ, so that an unwanted write shows.
 */
#include <algorithm>
#include <atomic>
#include <ctime>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ads-and-services/remote_settings_script.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/store/sqlite_prefs.hpp"

namespace nl::test {
namespace {

namespace rs = remote_settings;
namespace fs = std::filesystem;

// Matches a whole line, not a part of one, among the 500 most recent, so an expected text has to
// be complete.
bool logged(const std::string& line) {
  auto all = log::recent(500);
  return std::find(all.begin(), all.end(), line) != all.end();
}

// Fixes the service's time at 2026-12-22 10:00 UTC so that log lines with times can be compared
// exactly. tm counts months from 0, hence 11 for December, and timegm keeps the machine's time
// zone out of it.
rs::Clock::time_point at_ten() {
  std::tm tm{};
  tm.tm_year = 2026 - 1900;
  tm.tm_mon = 11;
  tm.tm_mday = 22;
  tm.tm_hour = 10;
  return rs::Clock::from_time_t(timegm(&tm));
}

// The process id in the directory name keeps test processes running side by side from overwriting
// each other's sources. Within one process a repeated name replaces the earlier text.
fs::path write_source(const std::string& name, const std::string& text) {
  fs::path dir = fs::temp_directory_path() / ("nl_remote_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / name) << text;
  return dir / name;
}

struct FetchRun {
  std::unique_ptr<SqlitePrefs> prefs = SqlitePrefs::open(":memory:");
  Engine engine;
  RemoteSettingsScript* script = nullptr;

  // The service is a single shared instance, so every run configures it afresh. Without a stored
  // value the key stays unwritten, which is not the same as a stored 0.
  explicit FetchRun(std::optional<std::int32_t> stored, rs::ServiceSettings settings = {}) {
    engine.set_prefs(prefs.get());
    if (stored) prefs->set_int("RemoteConfigCheck", *stored);
    settings.clock = at_ten;
    rs::Service::instance().configure(std::move(settings));
  }
  void start() {
    Engine::BuildScope scope(engine);
    script = &engine.create_object("RemoteSettings").add_component<RemoteSettingsScript>();
  }
  bool run_until_logged(const std::string& line) {
    return engine.run_until([&] { return logged(line); }, 10);
  }
};

TEST(RemoteSettingsScript, OnlyASuccessfulFetchOfAnOnOrOffValueSetsTheMasterSwitch) {
  struct Case {
    const char* name;
    std::string source_text;  // empty: no file at all
    std::optional<std::int32_t> stored;
    std::int32_t expected;
    // The run waits for the last entry and looks the others up afterwards, so the line logged
    // latest belongs at the end.
    std::vector<std::string> lines;
  };
  const std::string loaded = "Remote data loaded and ready (last fetch time 2026-12-22 10:00:00).";
  const std::string failed = "Fetch failed for unknown reason";
  const std::string kept = "\"RemoteConfigCheck\" keeps its stored value";
  auto not_bool = [&](const std::string& got) {
    return "remote value \"ShowAdsAndroid\" is not a boolean (got " + got + "); " + kept;
  };
  // Letter case in text doesn't matter, and "0" counts as off, but "no", null and an object leave
  // the switch alone. The "other text" case stores 0, so falling back to the registered default
  // true would show up as 1.
  const Case cases[] = {
      {"off", R"({"ShowAdsAndroid": false})", 1, 0, {"Fetch completed successfully!", loaded, "Current Data:"}},
      {"on", R"({"ShowAdsAndroid": true, "GameEasy": true})", 0, 1, {"Fetch completed successfully!", loaded}},
      {"text off", R"({"ShowAdsAndroid": "FALSE"})", 1, 0, {loaded}},
      {"text on", R"({"ShowAdsAndroid": "True"})", 0, 1, {loaded}},
      {"number off", R"({"ShowAdsAndroid": 0})", 1, 0, {loaded}},
      {"number on", R"({"ShowAdsAndroid": 1})", 0, 1, {loaded}},
      {"text zero", R"({"ShowAdsAndroid": "0"})", 1, 0, {loaded}},
      {"unset remote value: the registered default true", R"({"ShowAdsIOS": true})", std::nullopt, 1, {loaded}},
      {"other text: the stored switch", R"({"ShowAdsAndroid": "no"})", 0, 0, {loaded, not_bool("\"no\"")}},
      {"null: the stored switch", R"({"ShowAdsAndroid": null})", 1, 1, {loaded, not_bool("null")}},
      {"an object: the stored switch", R"({"ShowAdsAndroid": {"on": true}})", 1, 1, {not_bool(R"({"on":true})")}},
      {"missing source", "", 1, 1,
       {"Fetch encountered an error.",
        "Remote settings fetch failed: the remote settings source /nonexistent/remote.json does not exist", failed}},
      {"corrupt source", "{\n  \"ShowAdsAndroid\": fal }", 1, 1, {"Fetch encountered an error.", failed}},
      {"not an object", R"([false])", std::nullopt, 0, {"Fetch encountered an error.", failed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Lines left by the previous case would otherwise satisfy the wait before this fetch has
    // answered.
    log::clear_recent();
    FetchRun run(c.stored);
    fs::path file = c.source_text.empty() ? fs::path("/nonexistent/remote.json") : write_source("r.json", c.source_text);
    rs::Service::instance().set_source(rs::file_source(file));
    run.start();
    ASSERT_TRUE(run.run_until_logged(c.lines.back()));
    EXPECT_TRUE(logged("RemoteConfig configured and ready!"));
    EXPECT_TRUE(logged("Fetching data..."));
    for (const auto& l : c.lines) EXPECT_TRUE(logged(l)) << l;
    // Reading with a fallback of 0 is why the "not an object" case, which stores nothing, expects
    // 0.
    EXPECT_EQ(run.prefs->get_int("RemoteConfigCheck", 0), c.expected);
    // Holds for the failed fetches too: the flag tells that setup finished, not that values
    // arrived.
    EXPECT_TRUE(run.script->remoteSettingsInitialized);
  }
}

TEST(RemoteSettingsScript, AParseErrorIsLoggedWithItsLineAndColumn) {
  FetchRun run(1);
  // The bad token "fal" stands on the second line of the text, which is the line number the
  // message has to carry.
  rs::Service::instance().set_source(rs::file_source(write_source("p.json", "{\n  \"ShowAdsAndroid\": fal }")));
  run.start();
  ASSERT_TRUE(run.run_until_logged("Fetch failed for unknown reason"));
  auto all = log::recent(500);
  // Only the prefix is matched because the rest of the message holds the temporary path and the
  // parser's own wording.
  auto it = std::find_if(all.begin(), all.end(), [](const std::string& l) { return l.starts_with("Remote settings fetch failed: "); });
  ASSERT_NE(it, all.end());
  EXPECT_NE(it->find("p.json"), std::string::npos) << *it;
  EXPECT_NE(it->find("line 2, column"), std::string::npos) << *it;
}

TEST(RemoteSettingsScript, ThrottledFetchKeepsTheSwitchAndSaysUntilWhen) {
  rs::ServiceSettings s;
  // With no fetch allowed in the window the very first one is refused. The time in the log is one
  // hour after the fixed clock: 10:00 becomes 11:00.
  s.fetches_per_window = 0;
  FetchRun run(1, s);
  rs::Service::instance().set_source(rs::file_source(write_source("t.json", R"({"ShowAdsAndroid": false})")));
  run.start();
  ASSERT_TRUE(run.run_until_logged("Fetch throttled until 2026-12-22 11:00:00"));
  EXPECT_TRUE(logged("Fetch encountered an error."));
  EXPECT_EQ(run.prefs->get_int("RemoteConfigCheck", 0), 1);
}

TEST(RemoteSettingsScript, FetchFinishingWhileAnotherIsPendingChangesNothing) {
  FetchRun run(1);
  rs::Service::instance().set_source([] {
    rs::SourceResult r;
    // The stored switch is 1, so applying this false would be visible as 0.
    r.values = nlohmann::json{{"ShowAdsAndroid", false}};
    return r;
  });
  run.start();
  ASSERT_TRUE(run.run_until_logged("Fetching data..."));
  bool other_done = false;  // a second fetch, started before the script's has answered
  rs::Service::instance().fetch(run.engine, std::chrono::seconds(0), [&](const rs::FetchTask&) { other_done = true; });

  // The script's own fetch succeeds, but by then the second one is in flight and the service's
  // status reads as pending, so the script leaves the switch at 1. Once the second fetch ends the
  // status becomes Success.
  ASSERT_TRUE(run.run_until_logged("Latest Fetch call still pending."));
  EXPECT_TRUE(logged("Fetch completed successfully!"));
  EXPECT_EQ(run.prefs->get_int("RemoteConfigCheck", 0), 1);
  ASSERT_TRUE(run.engine.run_until([&] { return other_done; }, 10));
  EXPECT_EQ(rs::Service::instance().info().last_fetch_status, rs::LastFetchStatus::Success);
}

TEST(RemoteSettingsScript, UnavailableDependenciesStopBeforeAnyFetch) {
  rs::ServiceSettings s;
  s.dependencies = rs::DependencyStatus::UnavailableMissing;
  FetchRun run(1, s);
  std::atomic<int> calls{0};
  rs::Service::instance().set_source([&calls] {
    ++calls;
    return rs::SourceResult{};
  });
  run.start();
  ASSERT_TRUE(run.run_until_logged("Could not resolve all dependencies: UnavailableMissing"));
  // Ten more frames give a fetch that was wrongly started time to reach the log or the counter.
  run.engine.run_frames(10);
  EXPECT_FALSE(logged("Fetching data..."));
  EXPECT_EQ(calls.load(), 0);
  EXPECT_FALSE(run.script->remoteSettingsInitialized);
  EXPECT_EQ(run.prefs->get_int("RemoteConfigCheck", 0), 1);
}

TEST(RemoteSettingsScript, DestroyedBeforeTheAnswerNothingRunsIntoIt) {
  FetchRun run(0);
  rs::Service::instance().set_source(rs::file_source(write_source("d.json", R"({"ShowAdsAndroid": true})")));
  run.start();
  run.engine.run_frame();  // on_start: the dependency check is under way
  // The stored 0 and the remote true differ, so an answer still handled after this would turn the
  // switch to 1 during the next 30 frames.
  run.script->object().destroy();
  run.engine.run_frames(30);
  EXPECT_EQ(run.prefs->get_int("RemoteConfigCheck", 0), 0);
}

}  // namespace
}  // namespace nl::test
