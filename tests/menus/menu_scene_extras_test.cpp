// Behaviours the shipped menu carries for the player beyond its screens: the
// garage's vehicle preview turns under a drag, and the exit dialog holds the
// cross-promotion panel.
#include <gtest/gtest.h>

#include <string>

#include <glm/gtc/quaternion.hpp>

#include "ads-and-services/mediation_settings.hpp"
#include "platform/ads/ads.hpp"
#include "platform/engine/input.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/services/services.hpp"
#include "shipped_menu.hpp"

namespace menus::test {
namespace {

TEST(MenuSceneExtras, DraggingTurnsTheVehicleShownInTheGarage) {
  ShippedMenu m;
  m.open();
  m.press("Canvas/Home/PlayButton");
  m.press("Canvas/Mode/CareerCard");
  m.press("Canvas/LevelSelection/Viewport/Content/Level1");
  m.press("Canvas/World/Forest");
  ASSERT_TRUE(m.shown("Garage/Vehicle0"));
  nl::SceneObject& car = *m.engine.find("Garage/Vehicle0");
  m.engine.run_frame();
  const glm::quat before = car.transform.local_rotation;

  // Right by 10 pixels and up by 10 in one frame: -(10 + 10) x 0.2 degrees.
  const glm::vec2 from{640, 300};
  m.engine.input().queue_pointer(true, from);
  m.engine.run_frame();
  m.engine.input().queue_pointer_move(from + glm::vec2{10, -10});
  m.engine.run_frame();
  const glm::quat expected = before * glm::angleAxis(glm::radians(-4.0f), glm::vec3(0, 1, 0));
  EXPECT_NEAR(std::abs(glm::dot(car.transform.local_rotation, expected)), 1.0f, 1e-6f);
  EXPECT_LT(std::abs(glm::dot(car.transform.local_rotation, before)), 1.0f - 1e-5f) << "the preview did not turn";

  m.engine.input().queue_pointer(false, from + glm::vec2{10, -10});
  m.engine.run_frame();
  const glm::quat released = car.transform.local_rotation;
  m.engine.input().queue_pointer_move(from + glm::vec2{80, 0});
  m.engine.run_frame();
  EXPECT_NEAR(std::abs(glm::dot(car.transform.local_rotation, released)), 1.0f, 1e-6f) << "no turn once let go";
}

TEST(MenuSceneExtras, TheExitDialogOffersTheCrossPromotion) {
  ShippedMenu m;
  m.prefs->set_int("RemoteConfigCheck", 1);
  m.open();
  m.engine.input().queue_tap(nl::Key::Back);
  m.engine.run_frame();
  ASSERT_TRUE(m.shown("Canvas/Exit/CrossPromotion"));
  for (int game : {4, 5, 6}) {
    const std::size_t opened = nl::services::opened_urls().size();
    m.press("Canvas/Exit/CrossPromotion/Game" + std::to_string(game));
    ASSERT_EQ(nl::services::opened_urls().size(), opened + 1);
    EXPECT_EQ(nl::services::opened_urls().back(), nl::config_string("promo_pages." + std::to_string(game - 4)));
  }
  // The menu opens with an interstitial of its own; one full-screen ad at a time.
  m.engine.run_until([] { return !nl::ads::fullscreen().empty(); }, 120);
  ASSERT_TRUE(m.engine.run_until([] { return nl::ads::fullscreen().empty(); }, 600));
  m.press("Canvas/Exit/CrossPromotion/Sponsored");
  ASSERT_TRUE(m.engine.run_until([] { return !nl::ads::fullscreen().empty(); }, 180));
  EXPECT_EQ(nl::ads::fullscreen(), "interstitial:" + MediationSettings::interOnSelectionAdUnitId);
}

}  // namespace
}  // namespace menus::test
