/*
 * Checks the remote settings service for activation, caching and throttling, and the choice of the
 * source it reads from. Fetcher sets up the shared service with a clock the test moves and a
 * source that counts its reads, and turns the asynchronous fetch into a call that returns the
 * finished task. The last test leaves the service aside and calls the configured source directly
 * against a content root on disk. Service, content and source override are shared by the whole
 * process, so each test sets what it needs.
 */
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/services/remote_settings.hpp"

namespace nl::test {
namespace {

namespace rs = remote_settings;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A service with its own clock and a source that counts its reads.
struct Fetcher {
  Engine engine;
  rs::Clock::time_point now = rs::Clock::from_time_t(1'800'000'000);
  // Shared with the source function, which the service keeps and which may therefore outlive this
  // object.
  std::shared_ptr<std::atomic<int>> reads = std::make_shared<std::atomic<int>>(0);
  rs::Service& service = rs::Service::instance();

  explicit Fetcher(int per_window = 5) {
    rs::ServiceSettings s;
    s.fetches_per_window = per_window;
    s.throttle_window = 3600s;
    s.clock = [this] { return now; };
    service.configure(s);
    // A local copy lets the lambda capture the pointer by value; naming the member would capture
    // this instead.
    auto reads_ = reads;
    service.set_source([reads_] {
      ++*reads_;
      rs::SourceResult r;
      r.values = nlohmann::json{{"ShowAdsAndroid", false}};
      return r;
    });
  }
  rs::FetchTask fetch(std::chrono::seconds expiration = 0s) {
    std::optional<rs::FetchTask> got;
    service.fetch(engine, expiration, [&](const rs::FetchTask& t) { got = t; });
    // The workers finish first, then a frame of the engine delivers the callback that fills got.
    // The limit of 1000 rounds turns a callback that never comes into a failed expectation instead
    // of a hang.
    for (int i = 0; i < 1000 && !got; ++i) {
      service.wait_for_workers();
      engine.run_frame();
    }
    EXPECT_TRUE(got.has_value());
    return got.value_or(rs::FetchTask{});
  }
};

TEST(RemoteSettings, FetchedValuesCountOnlyOnceActivatedAndDefaultsFillTheRest) {
  Fetcher f;
  // The default is the opposite of the fetched false, so each read shows which of the two is in
  // force.
  f.service.set_defaults({{"ShowAdsAndroid", true}, {"GameEasy", false}});
  EXPECT_TRUE(f.service.get_bool("ShowAdsAndroid"));
  EXPECT_TRUE(f.fetch().completed);
  EXPECT_TRUE(f.service.get_bool("ShowAdsAndroid")) << "not activated yet";
  EXPECT_TRUE(f.service.activate_fetched());
  EXPECT_FALSE(f.service.get_bool("ShowAdsAndroid"));
  EXPECT_FALSE(f.service.activate_fetched()) << "nothing new to activate";
  // With neither a fetched value nor a default, the caller's own fallback is returned.
  EXPECT_TRUE(f.service.get_bool("Unknown", true));
  EXPECT_EQ(f.service.info().last_fetch_status, rs::LastFetchStatus::Success);
  EXPECT_EQ(f.service.info().fetch_time, f.now);
}

TEST(RemoteSettings, CacheExpirationZeroAlwaysAsksTheSourceALongerOneReusesAYoungResult) {
  Fetcher f;
  f.fetch();
  f.fetch();
  EXPECT_EQ(f.reads->load(), 2);
  f.fetch(600s);
  EXPECT_EQ(f.reads->load(), 2) << "a 0 s old result is younger than 600 s";
  // At 601 s the stored result is older than the 600 s allowed, so the source is read a third
  // time.
  f.now += 601s;
  f.fetch(600s);
  EXPECT_EQ(f.reads->load(), 3);
}

TEST(RemoteSettings, TooManyFetchesInAWindowAreThrottledUntilTheOldestLeavesIt) {
  Fetcher f(2);
  const auto start = f.now;
  f.fetch();
  f.now += 100s;
  f.fetch();
  f.now += 100s;
  // Fetches at 0 s and 100 s fill the window of two. The one at 200 s fails without reading the
  // source, so the count stays at 2.
  rs::FetchTask t = f.fetch();
  EXPECT_TRUE(t.faulted);
  EXPECT_EQ(f.reads->load(), 2);
  EXPECT_EQ(f.service.info().last_fetch_status, rs::LastFetchStatus::Failure);
  EXPECT_EQ(f.service.info().last_fetch_failure_reason, rs::FetchFailureReason::Throttled);
  EXPECT_EQ(f.service.info().throttled_end_time, start + 3600s);
  EXPECT_EQ(rs::format_time(start + 3600s), "2027-01-15 09:00:00");

  // Exactly 3600 s after the first fetch that one no longer counts; the second, 3500 s old, still
  // does, which leaves one place free.
  f.now = start + 3600s;
  EXPECT_TRUE(f.fetch().completed) << "the first fetch has left the window";
}

TEST(RemoteSettings, ConfiguredSourceStaysUnderTheContentRoot) {
  fs::path root = fs::temp_directory_path() / ("nl_rs_content_" + std::to_string(::getpid()));
  fs::create_directories(root / "scenes");
  std::ofstream(root / "scenes" / "build_list.json") << R"([{"name": "Consent", "file": "scenes/Consent.json"}])";
  std::ofstream(root / "scenes" / "Consent.json") << R"({"objects": []})";
  std::ofstream(root / "remote.json") << R"({"ShowAdsAndroid": false})";
  struct Case {
    const char* source;
    bool reads;
  };
  // Only a relative path that stays inside the root is read. A path that climbs out, an absolute
  // one and an empty one each give an error text and no values.
  for (const Case c : {Case{"remote.json", true}, Case{"../remote.json", false}, Case{"/etc/hostname", false},
                       Case{"", false}}) {
    SCOPED_TRACE(c.source);
    std::ofstream(root / "config.json") << nlohmann::json{{"remote_settings_source", c.source}}.dump();
    set_content(std::make_shared<Content>(Content::open(root)));
    // The first call picks the source and the second reads it. A refusal comes back in the result,
    // not as an exception.
    rs::SourceResult r = rs::configured_source()();
    EXPECT_EQ(r.values.has_value(), c.reads) << r.error;
    if (!c.reads) {
      EXPECT_FALSE(r.error.empty());
    }
  }
  // "none" on the command line runs with no source, whatever is configured.
  rs::set_source_override("none");
  rs::SourceResult none = rs::configured_source()();
  EXPECT_FALSE(none.values.has_value());
  EXPECT_EQ(none.error, "no remote settings source (--remote-settings none)");
  // The command line's file wins over the configuration.
  rs::set_source_override((root / "remote.json").string());
  // With the configured source emptied, the values can only come from the override. Its path is
  // absolute, which the command line may use though the configuration may not.
  std::ofstream(root / "config.json") << R"({"remote_settings_source": ""})";
  set_content(std::make_shared<Content>(Content::open(root)));
  EXPECT_TRUE(rs::configured_source()().values.has_value());
  // Override and content outlast this test, so both are reset for the tests after it, before the
  // directory they refer to is removed.
  rs::set_source_override(std::nullopt);
  set_content(nullptr);
  fs::remove_all(root);
}

}  // namespace
}  // namespace nl::test
