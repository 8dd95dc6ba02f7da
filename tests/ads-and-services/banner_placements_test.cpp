/*
 * Checks the components that tie a banner to a panel's opening and closing. Each test creates
 * inactive panels, sets the placement's fields, switches the panels on and off and lets frames run
 * so that loads can answer. It then reads the visible banners, the requests and the number of
 * HideAllAds subscribers.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ads-and-services/ads_activator_de_actovator_script.hpp"
#include "ads-and-services/ads_plugin.hpp"
#include "ads-and-services/banner_enable_and_disable_script.hpp"
#include "ads-and-services/banner_game_play_enable.hpp"
#include "ads-and-services/extra_big_banner_left_enable_and_disable_script.hpp"
#include "ads-and-services/extra_big_banner_right_enable_and_disable_script.hpp"
#include "ads-and-services/extra_big_banner_with_id_left_enable_disable.hpp"
#include "ads-and-services/mediation_settings.hpp"
#include "platform/engine/engine.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/store/sqlite_prefs.hpp"

namespace nl::test {
namespace {

struct ShippedContent {
  ShippedContent() { set_content(std::make_shared<Content>(Content::open(NL_SOURCE_DIR "/data"))); }
  ~ShippedContent() { set_content(nullptr); }
};

// The ad service with ads switched on, and panels that carry placements.
struct Screens {
  ShippedContent content;
  // Outlives the engine, which holds a raw pointer to it, because members are destroyed in reverse
  // order.
  std::unique_ptr<SqlitePrefs> prefs = SqlitePrefs::open(":memory:");
  Engine engine;

  explicit Screens(std::int32_t master_switch = 1) {
    engine.set_prefs(prefs.get());
    prefs->set_int("RemoteConfigCheck", master_switch);
    engine.create_object("AdsPlugin").add_component<AdsPlugin>();
  }
  /// An inactive panel carrying placement T.
  template <class T>
  std::pair<SceneObject*, T*> panel(const char* name) {
    Engine::BuildScope scope(engine);
    SceneObject& p = engine.create_object(name);
    // The panel is switched off before the component is added, so a test can still set the
    // placement's fields before the first opening. The engine owns both returned objects.
    p.set_active(false);
    return {&p, &p.add_component<T>()};
  }
  void settle() { engine.run_frames(60); }  // loads answer within the network's latency
  static bool visible(const std::string& unit) {
    auto v = ads::visible_banners();
    return std::any_of(v.begin(), v.end(), [&](auto& b) { return b.unit == unit; });
  }
  static int banner_requests(const std::string& unit) {
    auto& r = ads::requests();
    return static_cast<int>(std::count_if(r.begin(), r.end(), [&](auto& q) {
      return q.kind == ads::LogEntry::Kind::Banner && q.unit == unit;
    }));
  }
};

// With the flag true the banner shows while the panel is open; with false it shows once the panel
// has closed. The second round repeats this with the banner already loaded, so the request count
// must stay at 1.
TEST(BannerPlacements, FlagSaysWhetherTheBannerShowsWhileThePanelIsOpenOrOnceItCloses) {
  for (bool flag : {true, false}) {
    SCOPED_TRACE(flag);
    Screens s;
    auto [panel, placement] = s.panel<ExtraBigBannerLeftEnableAndDisableScript>("Panel");
    placement->ShowExtraBigBanner = flag;
    const std::string& unit = MediationSettings::ExtraBigbannerLeftAdUnitId;
    for (int round = 0; round < 2; ++round) {
      panel->set_active(true);
      s.settle();
      EXPECT_EQ(Screens::visible(unit), flag) << "open, round " << round;
      panel->set_active(false);
      s.settle();
      EXPECT_EQ(Screens::visible(unit), !flag) << "closed, round " << round;
    }
    EXPECT_EQ(Screens::banner_requests(unit), 1) << "one load, however often the panel opens";
    EXPECT_EQ(AdsPlugin::HideAllAds.subscriber_count(), 0u) << "a closed panel is not subscribed";
  }
}

// Opening the cover raises the hide event and closing it the show event. Left and right subscribe
// and the plain placement does not, so the plain banner stays visible throughout.
TEST(BannerPlacements, HideAllPanelHidesEverySubscribedBannerAndShowsThemAllAgain) {
  Screens s;
  auto [left_panel, left] = s.panel<ExtraBigBannerLeftEnableAndDisableScript>("Left");
  left->ShowExtraBigBanner = true;
  auto [right_panel, right] = s.panel<ExtraBigBannerRightEnableAndDisableScript>("Right");
  right->ShowExtraBigBanner = false;
  auto [plain_panel, plain] = s.panel<BannerEnableAndDisableScript>("Plain");
  plain->ShowBanner = true;
  auto [cover, hider] = s.panel<AdsActivatorDeActovatorScript>("Cover");
  const std::string& l = MediationSettings::ExtraBigbannerLeftAdUnitId;
  const std::string& r = MediationSettings::ExtraBigbannerRightAdUnitId;
  const std::string& b = MediationSettings::bannerAdUnitId;

  right_panel->set_active(true);
  right_panel->set_active(false);  // closing a false-flag panel loads and shows its banner
  right_panel->set_active(true);   // and opening it again hides it
  left_panel->set_active(true);
  plain_panel->set_active(true);
  s.settle();
  // These three establish the starting state; without them the checks after the cover opens could
  // pass for banners that never showed.
  ASSERT_TRUE(Screens::visible(l));
  ASSERT_FALSE(Screens::visible(r));
  ASSERT_TRUE(Screens::visible(b));

  cover->set_active(true);
  EXPECT_FALSE(Screens::visible(l));
  EXPECT_FALSE(Screens::visible(r));
  EXPECT_TRUE(Screens::visible(b)) << "the default-banner placement does not subscribe";

  cover->set_active(false);
  EXPECT_TRUE(Screens::visible(l));
  EXPECT_TRUE(Screens::visible(r)) << "shown again whatever its flag";

  // A placement that is gone is never called again.
  left_panel->destroy();
  // The frame lets the destruction finish before the cover raises its event again.
  s.engine.run_frame();
  cover->set_active(true);
  // Just the right placement is left: the left one is destroyed and the plain one never
  // subscribed.
  EXPECT_EQ(AdsPlugin::HideAllAds.subscriber_count(), 1u);
  EXPECT_FALSE(Screens::visible(r));
}

// EnableCheck makes the banner show on opening and DisableCheck on closing. The ID placement named
// for the left is expected at the right-hand position, in the small size.
TEST(BannerPlacements, GamePlayBannerFollowsItsTwoChecksAndIdPlacementsUseTheSwappedSide) {
  Screens s;
  auto [panel, game] = s.panel<BannerGamePlayEnable>("Level");
  game->ID = "unit/game";
  game->EnableCheck = true;
  game->DisableCheck = true;
  panel->set_active(true);
  s.settle();
  EXPECT_TRUE(Screens::visible("unit/game"));
  // Hidden by hand first, so its return on closing can be told from a banner that simply stayed
  // up. No wait is needed then, as the unit is already loaded.
  game->HideAd();
  EXPECT_FALSE(Screens::visible("unit/game"));
  panel->set_active(false);
  EXPECT_TRUE(Screens::visible("unit/game")) << "DisableCheck true: shown again on closing";

  auto [id_panel, with_id] = s.panel<extraBigBannerWithIDLeftEnableDisable>("WithId");
  with_id->ID = "unit/with-id";
  with_id->ShowExtraBigBanner = true;
  id_panel->set_active(true);
  s.settle();
  auto v = ads::visible_banners();
  auto it = std::find_if(v.begin(), v.end(), [](auto& x) { return x.unit == "unit/with-id"; });
  // Must stop the test on a miss, because the iterator is dereferenced next.
  ASSERT_NE(it, v.end());
  EXPECT_EQ(it->position, MediationSettings::ExtraBannerPositionright);
  EXPECT_EQ(it->size, MediationSettings::ExtraBigBannerSizeSmall);
}

// Opens and closes the panel, since either step could load a banner; with the switch at 0 neither
// may send a request.
TEST(BannerPlacements, MasterSwitchOffPlacementsChangeNothing) {
  Screens s(0);
  auto [panel, placement] = s.panel<ExtraBigBannerLeftEnableAndDisableScript>("Panel");
  placement->ShowExtraBigBanner = true;
  panel->set_active(true);
  s.settle();
  panel->set_active(false);
  EXPECT_TRUE(ads::requests().empty());
}

}  // namespace
}  // namespace nl::test
