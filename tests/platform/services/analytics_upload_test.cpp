// Analytics batches to a collector on 127.0.0.1 started by the test: only
// with consent, at most one batch per interval, kept while the collector is
// down and sent by a later run, and a bounded queue.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "local_http_server.hpp"
#include "platform/services/analytics.hpp"
#include "platform/services/analytics_upload.hpp"

namespace nl::test {
namespace {

namespace an = analytics;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// A missing file reads as "", the same as an empty one, so comparing with "" accepts either.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Counts newlines, so a last line without one is not counted.
std::size_t lines(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

// Waits (a bounded while) for `done`; the batches go on a worker.
template <class F>
bool eventually(F done) {
  // 500 sleeps of 10 ms give about 5 s. The call after the loop asks once more, so a condition met
  // during the last sleep still counts.
  for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(10ms);
  return done();
}

class AnalyticsUpload : public ::testing::Test {
 protected:
  void SetUp() override {
    // A proxy set in the environment could take the requests meant for the local collector, so
    // these are cleared before anything is sent.
    for (const char* v : {"http_proxy", "all_proxy", "ALL_PROXY"}) ::unsetenv(v);
    fs::create_directories(dir_);
    an::set_data_dir(dir_);
  }
  void TearDown() override {
    // The order matters: the upload is finished first, then the settings whose callbacks point
    // into this fixture are dropped, and only then does the directory with the queue file go.
    an::finish_upload(5s);
    an::configure_upload({});
    fs::remove_all(dir_);
  }
  an::UploadSettings settings(const std::string& collector) {
    an::UploadSettings s;
    s.collector = collector;
    s.queue_file = dir_ / an::kQueueFile;
    // Consent and clock are read through this on each call, so a test changes consent_ or now_
    // without configuring the upload again.
    s.consented = [this] { return consent_; };
    s.clock = [this] { return now_; };
    s.limits.total = 2s;
    return s;
  }
  // The server takes a free port and is destroyed on return, once its URL has been built. Nothing
  // listens there any more, so connecting fails.
  static std::string dead_collector() {
    LocalHttpServer gone([](const HttpExchange&) { return HttpAnswer{}; });
    return gone.url("/collect");
  }

  // The process id keeps test processes running side by side apart; tests within one process share
  // the path, and TearDown empties it between them.
  fs::path dir_ = fs::temp_directory_path() / ("nl_upload_" + std::to_string(::getpid()));
  bool consent_ = false;
  Steady::time_point now_ = Steady::time_point(1h);
};

TEST_F(AnalyticsUpload, OnlyWithConsentAndAtMostOneBatchPerInterval) {
  LocalHttpServer collector([](const HttpExchange&) { return HttpAnswer{.status = 204}; });
  an::configure_upload(settings(collector.url("/collect")));

  an::log_event("login");
  an::log_event("progress", "percent", 0.4);
  EXPECT_EQ(lines(slurp(an::log_path())), 2u) << "the local log is kept either way";
  EXPECT_FALSE(fs::exists(dir_ / an::kQueueFile)) << "queued without consent";

  consent_ = true;
  an::log_event("post_score", "score", std::int32_t{42});  // the first batch goes at once
  // The collector records a request before answering it, so seen() alone is too early. Waiting for
  // upload_in_flight to end as well lets the sender deal with the answer and the queue first.
  ASSERT_TRUE(eventually([&] { return collector.seen().size() == 1 && !an::upload_in_flight(); }));
  // At 10 s two events only queue up. The one logged at 31 s sets off the second batch, which
  // carries all three, hence the 3 lines expected in its body.
  now_ += 10s;
  an::log_event("join_group", "group_id", std::string_view("a"));
  an::log_event("login");
  now_ += 21s;  // 31 s after the first batch
  an::log_event("progress", "percent", 1.0);
  ASSERT_TRUE(eventually([&] { return collector.seen().size() == 2 && !an::upload_in_flight(); }));
  EXPECT_EQ(slurp(dir_ / an::kQueueFile), "") << "sent events are taken off the queue";

  const auto seen = collector.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].path, "/collect");
  // One line: the two events logged before consent were not queued for later.
  EXPECT_EQ(lines(seen[0].body), 1u);
  EXPECT_NE(seen[0].body.find(R"("event":"post_score","params":{"score":42})"), std::string::npos) << seen[0].body;
  EXPECT_EQ(lines(seen[1].body), 3u);
  EXPECT_NE(seen[1].body.find(R"("event":"join_group")"), std::string::npos) << seen[1].body;
  EXPECT_NE(seen[1].body.find(R"("params":{"percent":1.0})"), std::string::npos) << seen[1].body;
  // Every line sent is a line of the local log.
  const std::string local = slurp(an::log_path());
  // The whole body is searched for as one string, so the lines of a batch must also stand next to
  // each other, in the same order, in the local log.
  for (const auto& ex : seen) EXPECT_NE(local.find(ex.body), std::string::npos);
}

TEST_F(AnalyticsUpload, EventsKeptWhileTheCollectorIsDownGoInALaterRun) {
  consent_ = true;
  an::configure_upload(settings(dead_collector()));
  an::log_event("login");
  an::log_event("post_score", "score", std::int32_t{7});
  an::finish_upload(5s);  // the run ends
  const std::string kept = slurp(dir_ / an::kQueueFile);
  EXPECT_EQ(lines(kept), 2u);

  LocalHttpServer collector([](const HttpExchange&) { return HttpAnswer{.body = "ok"}; });
  // No event is logged after this call; configuring with a non-empty queue is enough to start a
  // batch.
  an::configure_upload(settings(collector.url("/collect")));  // the next run sends at start-up
  ASSERT_TRUE(eventually([&] { return collector.seen().size() == 1 && !an::upload_in_flight(); }));
  EXPECT_EQ(slurp(dir_ / an::kQueueFile), "");
  // The body must equal the queue file byte for byte, so neither event is lost, repeated or
  // rewritten between the runs.
  EXPECT_EQ(collector.seen()[0].body, kept);
}

TEST_F(AnalyticsUpload, AFailedBatchStaysQueuedAndTheQueueKeepsTheNewestWithinItsBound) {
  LocalHttpServer collector([](const HttpExchange&) { return HttpAnswer{.status = 503}; });
  consent_ = true;
  an::UploadSettings s = settings(collector.url("/collect"));
  s.max_queue_bytes = 2000;
  an::configure_upload(s);
  for (int i = 0; i < 40; ++i) an::log_event("progress", "percent", i);
  // now_ stands still, so 40 events lead to one attempt and the rest wait for an interval that
  // does not pass.
  ASSERT_TRUE(eventually([&] { return collector.seen().size() == 1; }));
  an::finish_upload(5s);
  const std::string queue = slurp(dir_ / an::kQueueFile);
  EXPECT_LE(queue.size(), 2000u);
  // The lower limit shows that old events are dropped only as far as needed; emptying the queue at
  // the bound would leave much less.
  EXPECT_GT(queue.size(), 1500u);
  EXPECT_EQ(queue.back(), '\n');
  EXPECT_NE(queue.find(R"({"percent":39})"), std::string::npos) << "the newest event is kept";
  // The colon before and the brace after the 0 make the match exact, so the events for 10, 20 and
  // 30 do not count as the one for 0.
  EXPECT_EQ(queue.find(R"({"percent":0})"), std::string::npos) << "the oldest event makes room";
  EXPECT_EQ(lines(slurp(an::log_path())), 40u);
}

// Plain http is accepted only for a loopback host. The refused rows cover a host that merely
// starts with the loopback address, a localhost that is really the user name before an @, another
// scheme and an https address without a host.
TEST(AnalyticsCollector, HttpsOrThisMachineOnly) {
  const std::pair<const char*, bool> cases[] = {
      {"https://collector.example.com/events", true},
      {"http://127.0.0.1:8080/events", true},
      {"http://localhost/events", true},
      {"http://[::1]:9000", true},
      {"http://collector.example.com/events", false},
      {"http://127.0.0.1.example.com/events", false},
      {"http://localhost@example.com/", false},
      {"ftp://collector.example.com", false},
      {"https://", false},
      {"", false},
  };
  for (auto [address, allowed] : cases) EXPECT_EQ(an::collector_allowed(address), allowed) << address;
}

}  // namespace
}  // namespace nl::test
