/*
 * Runs the rotating ad strip in a bare engine and samples which ad copy is on show at chosen game
 * times. The fixture builds hidden templates, a slot and the strip, which stays inactive until a
 * test switches it on, because activation starts the rotation. Tests then step whole frames up to
 * a time and compare the active copies in the slot with the expected names.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ads-and-services/ads_click_in_game_script.hpp"
#include "ads-and-services/in_game_ads_script.hpp"
#include "platform/engine/engine.hpp"
#include "platform/store/sqlite_prefs.hpp"

namespace nl::test {
namespace {

struct Strip {
  std::unique_ptr<SqlitePrefs> prefs = SqlitePrefs::open(":memory:");
  Engine engine;
  SceneObject* strip = nullptr;
  SceneObject* slot = nullptr;
  InGameAdsScript* ads = nullptr;

  explicit Strip(int templates) {
    engine.set_prefs(prefs.get());
    Engine::BuildScope scope(engine);
    SceneObject& holder = engine.create_object("Templates");
    strip = &engine.create_object("Strip");
    // Inactive before the component is added, so the slot, position and templates are in place by
    // the time a test opens the strip.
    strip->set_active(false);
    slot = &engine.create_object("Slot", strip);
    ads = &strip->add_component<InGameAdsScript>();
    ads->ParentOfAds = slot;
    ads->NewPosition = {5, -3, 0};
    for (int i = 0; i < templates; ++i) {
      SceneObject& t = engine.create_object("Ad" + std::to_string(i), &holder);
      t.set_active(false);
      // A scale other than 1 makes an inherited scale visible: the first test expects the copy at
      // 1, 1, 1.
      t.transform.local_scale = {2, 2, 2};
      t.add_component<AdsClickInGameScript>().ClickAds = "https://example.com/store/game-" + std::to_string(i);
      ads->Ads.emplace_back(&t);
    }
  }
  /// Names of the copies on show.
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    // A destroyed copy can stay among the children until the engine removes it, so pending ones
    // don't count as shown.
    for (const auto& c : slot->children())
      if (c->active_self() && !c->destroy_pending()) out.push_back(c->name);
    return out;
  }
  void run_to(double seconds) {
    while (engine.time().game_time() + 1e-9 < seconds) engine.run_frame();
  }
};

using Names = std::vector<std::string>;

TEST(InGameAdsScript, TemplatesTakeTurnsInListOrderNineSecondsEachEveryTenSeconds) {
  Strip s(3);
  const double t0 = s.engine.time().game_time();
  s.strip->set_active(true);
  struct At {
    double t;
    Names shown;
  };
  // A turn is 9 s on show and 1 s of gap: Ad1 comes at 10 s, goes at 19 s, and Ad2 follows at 20
  // s. After Ad2 the list wraps, so 30.1 s shows Ad0 again.
  const At timeline[] = {{0.5, {"Ad0"}}, {8.9, {"Ad0"}}, {9.1, {}},       {10.1, {"Ad1"}}, {19.1, {}},
                         {20.1, {"Ad2"}}, {30.1, {"Ad0"}}, {39.5, {}}, {40.1, {"Ad1"}}};
  for (const At& a : timeline) {
    s.run_to(t0 + a.t);
    EXPECT_EQ(s.shown(), a.shown) << "at " << a.t << " s";
  }
  const SceneObject& copy = *s.slot->child(s.slot->child_count() - 1);
  EXPECT_EQ(copy.transform.local_position, glm::vec3(5, -3, 0));
  EXPECT_EQ(copy.transform.local_scale, glm::vec3(1, 1, 1));
  ASSERT_NE(copy.get_component<AdsClickInGameScript>(), nullptr);
  EXPECT_EQ(copy.get_component<AdsClickInGameScript>()->ClickAds, "https://example.com/store/game-1");
  EXPECT_FALSE(s.ads->Ads[1]->active_self()) << "the template itself stays hidden";
}

TEST(InGameAdsScript, ClosingStopsTheRotationAndReopeningStartsFromTheFirst) {
  Strip s(3);
  const double t0 = s.engine.time().game_time();
  s.strip->set_active(true);
  s.run_to(t0 + 12);  // Ad1 on show
  s.strip->set_active(false);
  EXPECT_FALSE(s.ads->CallCheck);
  s.run_to(t0 + 35);
  s.strip->set_active(true);
  // Ad1 was on show at the close, so Ad0 here means a restart and not a resumed turn.
  EXPECT_EQ(s.shown(), Names{"Ad0"});
  EXPECT_EQ(s.ads->counter, 1);
}

TEST(InGameAdsScript, EmptyListShowsNothing) {
  Strip s(0);
  s.strip->set_active(true);
  EXPECT_TRUE(s.ads->CallCheck);
  s.run_to(25);
  EXPECT_EQ(s.slot->child_count(), 0u);
}

}  // namespace
}  // namespace nl::test
