/*
 * Drives AdsPlugin against the platform's ad layer and checks what it requests, shows and logs.
 * Each test builds a Service, which opens an in-memory store, sets the master switch and wires the
 * loading overlay. Calls on the plugin then start loads, and running frames lets them answer
 * before the test inspects the request list, the visible banners, the fullscreen ad and the log.
 * Those records are reached through namespace functions rather than the Service, so the counting
 * helpers are static.
 */
#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "ads-and-services/ads_plugin.hpp"
#include "ads-and-services/mediation_settings.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/store/sqlite_prefs.hpp"
#include "platform/ui/ui.hpp"

namespace nl::test {
namespace {

using nl::ads::LogEntry;

/// The shipped config.json (the ad account values) while in scope.
struct ShippedContent {
  ShippedContent() { set_content(std::make_shared<Content>(Content::open(NL_SOURCE_DIR "/data"))); }
  ~ShippedContent() { set_content(nullptr); }
};

// The service with its loading overlay, as the first scene holds it.
struct Service {
  ShippedContent content;  // before the engine: the run-wide reset reads the account values
  // Declared before the engine, so it is destroyed after it; the engine is handed only a raw
  // pointer.
  std::unique_ptr<SqlitePrefs> prefs = SqlitePrefs::open(":memory:");
  Engine engine;
  AdsPlugin* ads = nullptr;
  SceneObject* loader = nullptr;

  // An empty optional leaves the key unwritten, which lets a test tell a missing switch from a
  // switch set to 0.
  explicit Service(std::optional<std::int32_t> master_switch = 1) {
    engine.set_prefs(prefs.get());
    if (master_switch) prefs->set_int("RemoteConfigCheck", *master_switch);
    Engine::BuildScope scope(engine);
    SceneObject& o = engine.create_object("AdsPlugin");
    ads = &o.add_component<AdsPlugin>();
    loader = &engine.create_object("Loader", &o);
    // The overlay starts hidden in both parts: the image is disabled and the label inactive.
    // overlay_on needs both to be on, so a half-shown overlay does not count.
    loader->add_component<Image>().set_enabled(false);
    engine.create_object("Label", loader).set_active(false);
    ads->Loader = loader;
  }
  // Time is counted in frames at 60 per second. Adding a half before the cast rounds to the
  // nearest frame, so 0.95 seconds gives 57 frames even if the product falls slightly below 57.
  void run_seconds(double s) { engine.run_frames(static_cast<std::uint64_t>(s * 60 + 0.5)); }
  bool overlay_on() const { return loader->get_component<Image>()->enabled() && loader->child(0)->active_self(); }
  static int requests_of(LogEntry::Kind kind) {
    auto& r = ads::requests();
    return static_cast<int>(std::count_if(r.begin(), r.end(), [&](auto& q) { return q.kind == kind; }));
  }
  // Matches whole lines among at most the latest 2000, so a line that merely contains the text is
  // not counted.
  static int lines(const std::string& line) {
    auto all = log::recent(2000);
    return static_cast<int>(std::count(all.begin(), all.end(), line));
  }
};

class MasterSwitch : public ::testing::TestWithParam<std::optional<std::int32_t>> {};

// Asks for a banner and an interstitial, and shows both before either has loaded. With the switch
// at 1 both appear once the loads answer; with another value no request is even made. The rewarded
// video is requested in the same run and has to be available either way.
TEST_P(MasterSwitch, OnlyOneTurnsBannersAndInterstitialsOnWhileRewardedVideosAlwaysWork) {
  Service s(GetParam());
  // An empty optional compares unequal to 1, so the unset case counts as off.
  const bool on = GetParam() == 1;
  const std::string& unit = MediationSettings::interOnModeSelection;
  s.ads->initiliazePlugin(false);
  s.ads->requestBannerAd();
  s.ads->showBannerAd();
  s.ads->requestInterstitialAd(unit);
  s.ads->showInterstitialAd(unit);
  s.ads->requestRewardedVideo(MediationSettings::rewardedAdUnitId);
  s.run_seconds(1);
  EXPECT_EQ(Service::requests_of(LogEntry::Kind::Banner), on ? 1 : 0);
  EXPECT_EQ(Service::requests_of(LogEntry::Kind::Interstitial), on ? 1 : 0);
  EXPECT_EQ(ads::visible_banners().size(), on ? 1u : 0u);
  EXPECT_EQ(ads::fullscreen(), on ? "interstitial:" + unit : "");
  s.run_seconds(3);  // the interstitial closes by itself

  EXPECT_TRUE(s.ads->rewardedAvailable());
  s.ads->showRewardedVideo();
  EXPECT_EQ(ads::fullscreen(), "rewarded:" + MediationSettings::rewardedAdUnitId);
  s.ads->hideBannerAd();
  EXPECT_EQ(Service::lines("hideBanner called"), 1) << "logged before the switch is tested";
}

// The value 2 shows that the switch is compared with 1 and not just tested for nonzero. The lambda
// turns each value into a test name suffix, with a word for the empty optional, which has no
// number to print.
INSTANTIATE_TEST_SUITE_P(AdsPlugin, MasterSwitch, ::testing::Values(std::nullopt, 0, 2, 1),
                         [](const auto& info) { return info.param ? std::to_string(*info.param) : std::string("unset"); });

// Every case sends its request twice and expects a single load, then checks unit, size and
// position of the one visible view.
TEST(AdsPlugin, EachBannerPlacementHasItsSizeAndPositionAndOneViewPerUnit) {
  using P = nl::ads::AdPosition;
  // Static, so the lambdas below can use them without a capture; a lambda with a capture would not
  // convert to the plain function pointer in Case.
  static const std::string left_id = "id/l", right_id = "id/r", game_id = "id/g";
  struct Case {
    const char* name;
    void (*request)(AdsPlugin&);
    const std::string* unit;  // read once the run has its account values
    nl::ads::AdSize size;
    P position;
  } cases[] = {
      {"default", [](AdsPlugin& a) { a.requestBannerAd(); }, &MediationSettings::bannerAdUnitId, {300, 40}, P::TopLeft},
      {"left", [](AdsPlugin& a) { a.requestExtraBigBannerAdLeft(); }, &MediationSettings::ExtraBigbannerLeftAdUnitId,
       {300, 40}, P::BottomLeft},
      {"right", [](AdsPlugin& a) { a.requestExtraBigBannerAdRight(); }, &MediationSettings::ExtraBigbannerRightAdUnitId,
       {250, 250}, P::TopRight},
      {"left id", [](AdsPlugin& a) { a.requestExtraBigBannerAdLeftWithID(left_id); }, &left_id, {250, 250}, P::BottomLeft},
      {"right id", [](AdsPlugin& a) { a.requestExtraBigBannerAdRightWithID(right_id); }, &right_id, {250, 250},
       P::TopRight},
      {"game", [](AdsPlugin& a) { a.requestGameBanner(game_id); }, &game_id, {250, 35}, P::TopLeft},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new Service for each case keeps the banners and requests of one placement out of the
    // counts of the next.
    Service s;
    c.request(*s.ads);
    c.request(*s.ads);
    s.run_seconds(1);
    EXPECT_EQ(Service::requests_of(LogEntry::Kind::Banner), 1) << "a unit is loaded once";
    auto v = ads::visible_banners();
    ASSERT_EQ(v.size(), 1u);
    // Without this check, account values that were never read could still match below, as both
    // sides would be empty.
    EXPECT_FALSE(c.unit->empty());
    EXPECT_EQ(v[0].unit, *c.unit);
    EXPECT_EQ(v[0].size, c.size);
    EXPECT_EQ(v[0].position, c.position);
    s.ads->hideBannerAd(*c.unit);
    EXPECT_TRUE(ads::visible_banners().empty());
    // Hiding takes the view off the screen; after destroying, the static dictionary must hold no
    // entry for the unit either.
    s.ads->destroyBannerAd(*c.unit);
    EXPECT_TRUE(AdsPlugin::_bannerPluginsDict.empty());
  }
}

// The check flag is the arming state: a request sets it and a show clears it. The first show comes
// before any request and the third after the flag is spent, so only the middle one may lead to an
// ad.
TEST(AdsPlugin, PreloadedRequestArmsOnceAndEachShowConsumesIt) {
  Service s;
  const std::string unit = MediationSettings::interOnSelectionAdUnitId;
  s.ads->showInterstitialPreLoadAd(unit);
  s.ads->requestInterstitialPreLoadAd(unit);
  s.ads->requestInterstitialPreLoadAd(unit);
  EXPECT_TRUE(s.ads->check);
  EXPECT_EQ(Service::requests_of(LogEntry::Kind::Interstitial), 1) << "the second request does nothing";
  s.ads->showInterstitialPreLoadAd(unit);
  EXPECT_FALSE(s.ads->check);
  s.ads->showInterstitialPreLoadAd(unit);  // nothing armed: no second wait
  s.run_seconds(0.5);                      // loaded
  s.run_seconds(1.2);                      // the overlay's second
  EXPECT_EQ(ads::fullscreen(), "interstitial:" + unit);
  // Three show calls together log this line once.
  EXPECT_EQ(Service::lines("Interstitial video ad is not ready yet"), 1);
  s.run_seconds(3);
  // Counted after three more seconds, so a second interstitial waiting behind the first would have
  // had time to appear.
  int shown = 0;
  for (auto& e : ads::log()) shown += e.what == "shown";
  EXPECT_EQ(shown, 1);
}

// The overlay's second has to run on real time, since the game's time scale is almost zero here.
// At 0.95 seconds, frame 57, the overlay is still up; six frames later, at frame 63, it has given
// way to the interstitial.
TEST(AdsPlugin, PreloadedInterstitialComesBehindOneSecondOfOverlayWhileTheGameStandsStill) {
  Service s;
  const std::string unit = MediationSettings::interOnModeSelection;
  s.ads->requestInterstitialPreLoadAd(unit);
  // Lets the unit finish loading first, so the wait measured below is the overlay's alone.
  s.run_seconds(0.6);
  s.engine.time().set_scale(0.00001f);
  s.ads->showInterstitialPreLoadAd(unit);
  EXPECT_TRUE(s.overlay_on());
  EXPECT_EQ(log::recent(1).at(0), "Loader   Name iss ");
  s.run_seconds(0.95);
  EXPECT_TRUE(s.overlay_on());
  EXPECT_EQ(ads::fullscreen(), "");
  s.run_seconds(0.1);
  EXPECT_FALSE(s.overlay_on());
  EXPECT_EQ(ads::fullscreen(), "interstitial:" + unit);
}

// A show made before the load has finished is logged as not ready but still takes effect when the
// ad arrives, provided game time runs. With the scale near zero the same calls leave the screen
// empty.
TEST(AdsPlugin, PlainInterstitialShowsWhenLoadedButNotWhileGameTimeStandsStill) {
  for (float scale : {1.0f, 0.00001f}) {
    SCOPED_TRACE(scale);
    Service s;
    const std::string unit = MediationSettings::interOnModeSelection;
    s.engine.time().set_scale(scale);
    s.ads->requestInterstitialAd(unit);
    s.ads->showInterstitialAd(unit);
    EXPECT_EQ(log::recent(1).at(0), "Interstitial video ad is not ready yet");
    s.run_seconds(0.7);
    EXPECT_EQ(ads::fullscreen(), scale == 1.0f ? "interstitial:" + unit : "");
    if (scale != 1.0f) continue;
    EXPECT_EQ(s.ads->_tempid, unit);
    s.run_seconds(2.1);  // it closes; the unit loads again in the background
    // The log tail is ordered oldest first. The reload lines come before the closed line, so the
    // handler requests the unit again before it logs its own event.
    auto tail = log::recent(4);
    EXPECT_EQ(tail, (std::vector<std::string>{"requestInterstitialAd(): isLoaded False",
                                              "requestInterstitialAd(): with AdUnit: " + unit,
                                              "createInterstitialAd() with adUnit: " + unit,
                                              "HandleInterstitialClosed event received"}));
    // One load from the test's request and one from the reload on closing.
    EXPECT_EQ(Service::requests_of(LogEntry::Kind::Interstitial), 2);
  }
}

// Consent turns npa to "0" and refusal to "1", as text. The restriction flag is the opposite of
// consent, while both partner flags follow it directly.
TEST(AdsPlugin, EveryRequestNamesTheTestDevicesAndNpaFollowsConsent) {
  for (bool consent : {false, true}) {
    Service s;
    s.ads->initiliazePlugin(consent);
    EXPECT_EQ(log::recent(1).at(0), std::string("initiliazePlugin with consent: ") + (consent ? "True" : "False"));
    EXPECT_EQ(ads::mediation_consent().restrict_data_processing, !consent);
    EXPECT_EQ(ads::mediation_consent().second_partner_consent, consent);
    EXPECT_EQ(ads::mediation_consent().third_partner_consent, consent);
    EXPECT_TRUE(ads::app_pause_on_background());
    EXPECT_EQ(ads::application_id(), "example-app~0000000000");
    s.ads->requestBannerAd();
    s.ads->requestInterstitialAd("i");
    s.ads->requestRewardedVideo("r");
    // Stops here unless all three requests were recorded; the loop below would otherwise pass on
    // an empty list.
    ASSERT_EQ(ads::requests().size(), 3u);
    for (auto& r : ads::requests()) {
      EXPECT_EQ(r.request.extras.at("npa"), consent ? "0" : "1");
      EXPECT_EQ(r.request.test_devices,
                (std::vector<std::string>{"SIMULATOR", "0123456789ABCDEF0123456789ABCDEF"}));
      EXPECT_EQ(r.request.keywords, std::vector<std::string>{"game"});
    }
  }
}

TEST(AdsPlugin, AWatchedRewardedVideoRaisesItsEventExactlyOnce) {
  Service s(0);  // rewarded videos do not look at the switch
  s.ads->requestRewardedVideo("r");
  EXPECT_TRUE(ads::requests().empty()) << "nothing before initialization";
  s.ads->initiliazePlugin(true);
  s.ads->initiliazePlugin(true);  // handlers are attached once
  int completed = 0;
  auto sub = s.ads->onCompleteRewardedVideo.subscribe([&] { ++completed; });
  s.ads->requestRewardedVideo("r");
  // Unlike a plain interstitial, an early show is not kept for later: the video is still loaded
  // and unopened after the wait below, and needs a second show.
  s.ads->showRewardedVideo();
  EXPECT_EQ(log::recent(2), (std::vector<std::string>{"requestRewardedVideo(): isLoaded False",
                                                      "Reward based video ad is not ready yet"}));
  s.run_seconds(0.6);
  s.ads->requestRewardedVideo("r");
  EXPECT_EQ(log::recent(1).at(0), "requestRewardedVideo(): isLoaded True");
  s.ads->showRewardedVideo();
  // Long enough for the video to open, grant its reward and close, as the four event lines below
  // confirm.
  s.run_seconds(6);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(Service::lines("HandleRewardBasedVideoRewarded event received for 1 coins"), 1);
  for (const char* line : {"HandleRewardBasedVideoLoaded event received", "HandleRewardBasedVideoOpened event received",
                           "HandleRewardBasedVideoStarted event received", "HandleRewardBasedVideoClosed event received"})
    EXPECT_EQ(Service::lines(line), 1) << line;
  EXPECT_FALSE(s.ads->rewardedAvailable()) << "nothing is requested when it closes";
}

TEST(AdsPlugin, OneServicePerRunAndTheNotificationsReachSubscribers) {
  Service s;
  SceneObject& copy = s.engine.create_object("AdsPlugin copy");
  copy.add_component<AdsPlugin>();
  EXPECT_EQ(AdsPlugin::Instance(), s.ads);
  // The duplicate is removed during a frame, so one has to run before the lookup.
  s.engine.run_frame();
  EXPECT_EQ(s.engine.find("AdsPlugin copy"), nullptr) << "the duplicate destroyed itself";
  EXPECT_TRUE(s.ads->object().keep_across_loads);

  // Dropping the cached pointer forces Instance to search the scene for the live service.
  AdsPlugin::_instance.reset();
  EXPECT_EQ(AdsPlugin::Instance(), s.ads) << "looked up in the scene";

  int hides = 0, shows = 0;
  auto a = AdsPlugin::HideAllAds.subscribe([&] { ++hides; });
  auto b = AdsPlugin::ShowAllAds.subscribe([&] { ++shows; });
  s.ads->hideAllAds();
  s.ads->showAllAds();
  s.ads->showAllAds();
  // Each call raises its event again, with no check for a repeated one: two shows give two
  // notifications.
  EXPECT_EQ(hides, 1);
  EXPECT_EQ(shows, 2);
}

}  // namespace
}  // namespace nl::test
