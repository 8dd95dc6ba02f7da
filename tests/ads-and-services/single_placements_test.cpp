/*
 * Opens and closes panels that each carry one small ad component and checks the effect on the
 * simulated ad platform: a banner shown or hidden, an interstitial brought up, a promotion page
 * opened. The fixture loads the shipped content, then creates the ad service with the master
 * switch on. Panels are built after that service is started, and frames are run where an ad needs
 * time to come up.
 */
#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ads-and-services/ads_plugin.hpp"
#include "ads-and-services/banner_active_script.hpp"
#include "ads-and-services/bannenablehide.hpp"
#include "ads-and-services/bannnerdisable.hpp"
#include "ads-and-services/cp.hpp"
#include "ads-and-services/interstitail_enable_and_disable_script.hpp"
#include "ads-and-services/mediation_settings.hpp"
#include "platform/engine/engine.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/services/services.hpp"
#include "platform/store/sqlite_prefs.hpp"

namespace nl::test {
namespace {

struct Service {
  Service() { set_content(std::make_shared<Content>(Content::open(NL_SOURCE_DIR "/data"))); }
  // The content is shared by the whole process, so it is taken back here. This body runs before
  // the engine and preferences members are destroyed.
  ~Service() { set_content(nullptr); }
  std::unique_ptr<SqlitePrefs> prefs = SqlitePrefs::open(":memory:");
  Engine engine;
  AdsPlugin* ads = nullptr;

  void start() {
    engine.set_prefs(prefs.get());
    // Stored before the ad service is created, so it finds the ads switched on from its first
    // moment.
    prefs->set_int("RemoteConfigCheck", 1);
    ads = &engine.create_object("AdsPlugin").add_component<AdsPlugin>();
  }
  template <class T>
  SceneObject& panel(bool active) {
    Engine::BuildScope scope(engine);
    SceneObject& p = engine.create_object("Panel");
    // Set before the component is added: a panel built inactive first opens when the test
    // activates it, which is the event under test.
    p.set_active(active);
    p.add_component<T>();
    return p;
  }
  static bool visible(const std::string& unit) {
    auto v = ads::visible_banners();
    return std::any_of(v.begin(), v.end(), [&](auto& b) { return b.unit == unit; });
  }
};

TEST(SinglePlacements, EachDoesItsOneThingWhenItsPanelOpensOrCloses) {
  Service s;
  s.start();
  const std::string& right = MediationSettings::ExtraBigbannerRightAdUnitId;

  s.panel<bannerActiveScript>(true);
  s.engine.run_frames(60);
  EXPECT_TRUE(Service::visible(MediationSettings::bannerAdUnitId)) << "default banner before the first frame";

  s.ads->requestExtraBigBannerAdRightWithID(right);
  s.ads->showExtraBigBannerAdRightWithID(right);
  s.engine.run_frames(60);
  ASSERT_TRUE(Service::visible(right));
  SceneObject& hider = s.panel<bannenablehide>(false);
  hider.set_active(true);
  EXPECT_FALSE(Service::visible(right)) << "opening hides the right extra banner";

  // The hider has just hidden this banner, so it is shown again, this time without a new request,
  // to give the closing panel something to hide.
  s.ads->showExtraBigBannerAdRightWithID(right);
  // Built active, and the banner is still visible afterwards: this component acts on closing, not
  // on opening.
  SceneObject& closer = s.panel<bannnerdisable>(true);
  EXPECT_TRUE(Service::visible(right));
  closer.set_active(false);
  EXPECT_FALSE(Service::visible(right)) << "closing hides it";

  SceneObject& inter = s.panel<InterstitailEnableAndDisableScript>(false);
  inter.set_active(true);
  s.engine.run_frames(60);
  EXPECT_EQ(ads::fullscreen(), "interstitial:" + MediationSettings::interOnModeSelection);
}

TEST(SinglePlacements, CrossPromotionButtons) {
  Service s;
  s.start();
  cp& panel = s.engine.create_object("CrossPromo").add_component<cp>();
  panel.promoGame4();
  panel.promoGame5();
  panel.promoGame6();
  // Stepping back three from the end below needs at least three entries. Only the last three are
  // compared, so pages opened earlier in the process don't matter.
  ASSERT_GE(services::opened_urls().size(), 3u);
  auto urls = services::opened_urls();
  EXPECT_EQ(std::vector<std::string>(urls.end() - 3, urls.end()),
            (std::vector<std::string>{config_string("promo_pages.0"), config_string("promo_pages.1"),
                                      config_string("promo_pages.2")}));

  // ad1 requests and shows the selection unit, behind the loading overlay.
  panel.ad1();
  // Two seconds' worth of frames at 60 a second let the request be answered and the loading
  // overlay pass.
  s.engine.run_frames(120);
  EXPECT_EQ(ads::fullscreen(), "interstitial:" + MediationSettings::interOnSelectionAdUnitId);
}

}  // namespace
}  // namespace nl::test
