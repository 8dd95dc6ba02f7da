/*
 * Drives the simulated ad network through an engine whose frames advance its clock, and checks
 * what banners, interstitials and the rewarded video report and when. Each test builds a Net,
 * which configures the network anew, subscribes to an ad's events, loads it and then runs frames
 * until the answer is due. The network's log, request list and full-screen slot are shared by all
 * ads, as is the single rewarded video object, so a new Net has to start them clean. A
 * subscription lasts only as long as its handle is kept, which is why the tests hold handles they
 * never read.
 */
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "platform/ads/ads.hpp"
#include "platform/engine/engine.hpp"
#include "platform/scene_data/loader.hpp"

namespace nl::test {
namespace {

using namespace nl::ads;

// The engine is a member and so exists before the constructor body configures the network.
struct Net {
  Engine engine;
  explicit Net(NetworkSettings s = {}) { configure(s); }
  // Sixty frames make a second. Adding 0.5 rounds to the nearest frame, so 0.45 s is 27 frames
  // even if the product comes out slightly below 27.
  void run_seconds(double s) { engine.run_frames(static_cast<std::uint64_t>(s * 60 + 0.5)); }
};

// The log mixes the entries of all ads; this keeps one unit's, in the order they were written.
std::vector<std::string> log_of(const std::string& unit) {
  std::vector<std::string> out;
  for (auto& e : ads::log())
    if (e.unit == unit) out.push_back(e.what);
  return out;
}

TEST(AdNetwork, BannerLoadsAfterTheLatencyAndShowsUntilHidden) {
  Net n;
  auto banner = BannerView::create("unit/banner", {300, 40}, AdPosition::TopLeft);
  int loaded = 0;
  auto sub = banner->on_loaded.subscribe([&] { ++loaded; });
  banner->load(AdRequest().add_keyword("game"));
  EXPECT_EQ(loaded, 0) << "never inside the call";
  // The answer is due after half a second: at 0.45 s the banner must still be waiting, at 0.55 s
  // it must have loaded.
  n.run_seconds(0.45);
  EXPECT_FALSE(banner->is_loaded());
  n.run_seconds(0.1);
  EXPECT_EQ(loaded, 1);
  ASSERT_EQ(visible_banners().size(), 1u);
  EXPECT_EQ(visible_banners()[0].size, (AdSize{300, 40}));
  EXPECT_EQ(visible_banners()[0].position, AdPosition::TopLeft);
  banner->hide();
  EXPECT_TRUE(visible_banners().empty());
  banner->show();
  // Destroying a visible banner also hides it, and a later show() does nothing. The log below
  // therefore has a second "hidden" before "destroyed" and no entry after it. Its first "shown"
  // comes from loading alone, without a show() call.
  banner->destroy();
  banner->show();
  EXPECT_TRUE(visible_banners().empty());
  EXPECT_EQ(log_of("unit/banner"),
            (std::vector<std::string>{"request", "loaded", "shown", "hidden", "shown", "hidden", "destroyed"}));
  ASSERT_EQ(requests().size(), 1u);
  EXPECT_EQ(requests()[0].request.keywords, std::vector<std::string>{"game"});
}

TEST(AdNetwork, WithoutFillEveryLoadFails) {
  NetworkSettings s;
  s.fill = false;
  Net n(s);
  std::vector<std::string> errors;
  auto banner = BannerView::create("b", {}, AdPosition::Top);
  auto inter = InterstitialAd::create("i");
  RewardedVideo& video = RewardedVideo::instance();
  auto record = [&](const AdError& e) { errors.push_back(e.message); };
  auto s1 = banner->on_failed_to_load.subscribe(record);
  auto s2 = inter->on_failed_to_load.subscribe(record);
  auto s3 = video.on_failed_to_load.subscribe(record);
  banner->load({});
  inter->load({});
  video.load({}, "r");
  n.run_seconds(1);
  EXPECT_EQ(errors, (std::vector<std::string>{"No fill", "No fill", "No fill"}));
  EXPECT_FALSE(banner->is_loaded() || inter->is_loaded() || video.is_loaded());
  // Showing an ad that failed to load must leave the full-screen slot empty.
  inter->show();
  video.show();
  EXPECT_EQ(fullscreen(), "");
}

// An interstitial is spent by show(), not by its closing: it stops being loaded at once and would
// need another load.
TEST(AdNetwork, InterstitialOpensClosesAndIsUsedUp) {
  Net n;
  auto ad = InterstitialAd::create("i");
  std::vector<std::string> events;
  auto a = ad->on_opening.subscribe([&] { events.push_back("opening"); });
  auto b = ad->on_closed.subscribe([&] { events.push_back("closed"); });
  ad->load({});
  n.run_seconds(0.5);
  ASSERT_TRUE(ad->is_loaded());
  ad->show();
  EXPECT_FALSE(ad->is_loaded());
  EXPECT_EQ(fullscreen(), "interstitial:i");
  auto other = InterstitialAd::create("j");
  other->load({});
  // The second ad is loaded by now, so its show() is refused only because the first still holds
  // the screen. That one has been up for 0.6 s; the 1.5 s below bring it to 2.1 s, just past its
  // automatic close.
  n.run_seconds(0.6);
  other->show();
  EXPECT_EQ(fullscreen(), "interstitial:i") << "one full-screen ad at a time";
  EXPECT_EQ(events, std::vector<std::string>{"opening"});
  n.run_seconds(1.5);  // auto close after 2 s
  EXPECT_EQ(fullscreen(), "");
  EXPECT_EQ(events, (std::vector<std::string>{"opening", "closed"}));
  ad->show();
  EXPECT_EQ(fullscreen(), "") << "a shown ad cannot show again";
}

// The video lasts 3 s. Watched, it runs 1 s and then 2.5 s more, past its end, so the reward and
// the completion come before the close. Closed by hand after 1 s, it reports the close and neither
// of the others.
TEST(AdNetwork, RewardedVideoRewardsOnlyWhenWatched) {
  for (bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "watched" : "closed early");
    NetworkSettings s;
    s.reward = {"gems", 2.5};
    s.video_seconds = 3;
    Net n(s);
    RewardedVideo& v = RewardedVideo::instance();
    std::vector<std::string> events;
    // The video object outlives each pass of the loop, so these handles must go with the pass;
    // otherwise its handlers would write to a vector that no longer exists.
    std::vector<Subscription> subs;
    subs.push_back(v.on_opening.subscribe([&] { events.push_back("opening"); }));
    subs.push_back(v.on_started.subscribe([&] { events.push_back("started"); }));
    subs.push_back(v.on_rewarded.subscribe(
        [&](const Reward& r) { events.push_back("rewarded " + r.type + " " + std::to_string(r.amount)); }));
    subs.push_back(v.on_completed.subscribe([&] { events.push_back("completed"); }));
    subs.push_back(v.on_closed.subscribe([&] { events.push_back("closed"); }));
    v.load({}, "r");
    v.load({}, "r");  // ignored while loading
    n.run_seconds(0.5);
    ASSERT_TRUE(v.is_loaded());
    v.show();
    n.run_seconds(1);
    EXPECT_NEAR(video_seconds_left(), 2, 0.02);
    if (!watched) close_fullscreen();
    n.run_seconds(2.5);
    std::vector<std::string> expected = {"opening", "started"};
    if (watched) {
      expected.push_back("rewarded gems 2.500000");
      expected.push_back("completed");
    }
    expected.push_back("closed");
    EXPECT_EQ(events, expected);
    // One request for two load() calls shows that the second was dropped and not queued.
    EXPECT_EQ(requests().size(), 1u);
    EXPECT_FALSE(v.is_loaded());
  }
}

// Three ways to be silent: the subscriber lets go, the last owner of the ad lets go, or the ad is
// destroyed. Only the first leaves the load itself running, so that banner still ends up loaded.
TEST(AdNetwork, ADroppedSubscriberOrDestroyedAdHearsNothing) {
  Net n;
  int calls = 0;
  auto kept = BannerView::create("kept", {}, AdPosition::Top);
  auto gone = BannerView::create("gone", {}, AdPosition::Top);
  auto destroyed = InterstitialAd::create("destroyed");
  Subscription s1 = kept->on_loaded.subscribe([&] { ++calls; });
  Subscription s2 = gone->on_loaded.subscribe([&] { ++calls; });
  Subscription s3 = destroyed->on_loaded.subscribe([&] { ++calls; });
  kept->load({});
  gone->load({});
  destroyed->load({});
  s1.reset();
  gone.reset();  // the last owner let go
  destroyed->destroy();
  n.run_seconds(1);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(kept->is_loaded());
}

// The first run ends 0.2 s into a load, with its answer still pending. The second uses the same
// video object and runs well past the due time, so a leftover answer would be seen.
TEST(AdNetwork, WorkOfAnEarlierRunNeverArrives) {
  {
    Net first;
    RewardedVideo::instance().load({}, "r");
    first.run_seconds(0.2);
  }
  Net second;
  int loaded = 0;
  auto sub = RewardedVideo::instance().on_loaded.subscribe([&] { ++loaded; });
  second.run_seconds(1);
  EXPECT_EQ(loaded, 0);
  EXPECT_FALSE(RewardedVideo::instance().is_loaded());
  EXPECT_TRUE(ads::log().empty());
}

// The load waits on another thread, but the event must be raised on the thread that runs the
// frames, so handlers need no locking against the game.
TEST(AdNetwork, WorkerThreadLoadsAnswerOnTheMainThread) {
  NetworkSettings s;
  s.use_worker_thread = true;
  s.latency = 0.02;
  Net n(s);
  auto ad = InterstitialAd::create("i");
  std::thread::id answered_on;
  auto sub = ad->on_loaded.subscribe([&] { answered_on = std::this_thread::get_id(); });
  ad->load({});
  bool loaded = n.engine.run_until(
      [&] {
        // The worker waits in real time, while frames run as fast as they can. The short sleep per
        // check gives it time to answer; 2000 checks allow at least 4 s for a 20 ms latency.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return ad->is_loaded();
      },
      2000);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(answered_on, std::this_thread::get_id());
}

// Each run gives a string of one mark per ad, 'x' for a failure and '.' for a load. Rates 1 and 0
// must be uniform; 0.5 must mix both and come out the same twice, so failures are repeatable
// between runs.
TEST(AdNetwork, FailuresFollowTheRateAndRepeatEveryRun) {
  auto outcomes = [](double rate) {
    NetworkSettings s;
    s.failure_rate = rate;
    Net n(s);
    std::string out;
    std::vector<std::shared_ptr<InterstitialAd>> ads_;
    std::vector<Subscription> subs;
    for (int i = 0; i < 20; ++i) {
      auto ad = InterstitialAd::create("u" + std::to_string(i));
      // A failure with some other message leaves '?', which spoils the comparison with the
      // expected string.
      subs.push_back(ad->on_failed_to_load.subscribe([&out](const AdError& e) { out += e.message == "Network error" ? 'x' : '?'; }));
      subs.push_back(ad->on_loaded.subscribe([&out] { out += '.'; }));
      ad->load({});
      // Kept until the run is over, since an ad whose last owner lets go never answers.
      ads_.push_back(ad);
    }
    n.run_seconds(1);
    return out;
  };
  EXPECT_EQ(outcomes(1), std::string(20, 'x'));
  EXPECT_EQ(outcomes(0), std::string(20, '.'));
  std::string half = outcomes(0.5);
  EXPECT_EQ(half, outcomes(0.5));
  EXPECT_NE(half.find('x'), std::string::npos);
  EXPECT_NE(half.find('.'), std::string::npos);
}

TEST(AdNetwork, SettingsComeFromConfigAndTheCommandLine) {
  set_content(std::make_shared<Content>(Content::open(NL_SOURCE_DIR "/data")));
  NetworkSettings s = NetworkSettings::from_config();
  // The settings are a copy by now, so the shared content can be removed to keep it from reaching
  // later tests.
  set_content(nullptr);
  EXPECT_TRUE(s.fill);
  EXPECT_DOUBLE_EQ(s.latency, 0.5);
  EXPECT_EQ(s.reward.type, "coins");
  EXPECT_DOUBLE_EQ(s.reward.amount, 1);
  s.override_with(false, 2.0);
  EXPECT_FALSE(s.fill);
  EXPECT_DOUBLE_EQ(s.latency, 2.0);
  // An empty option means no override for the fill.
  s.override_with(std::nullopt, -1.0);
  EXPECT_DOUBLE_EQ(s.latency, 2.0) << "a negative latency is refused";
}

}  // namespace
}  // namespace nl::test
