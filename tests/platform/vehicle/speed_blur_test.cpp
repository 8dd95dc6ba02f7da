// The boost's blur overlay on the shipped level: streaks whose strength
// follows the player's speed, faint at a crawl and strongest at top speed.
#include <gtest/gtest.h>

#include "level-play/gameplay_script_handler.hpp"
#include "level-play/shipped_game.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/ui/ui.hpp"

namespace nl::test {
namespace {

TEST(SpeedBlur, TheShippedOverlayGrowsStrongerWithTheSpeed) {
  ShippedGame game(0, 1, 1);
  game.engine.load_scene_now(2);
  game.engine.run_frames(2);
  Gameplay_Script_Handler& g = *Gameplay_Script_Handler::gsh;
  SceneObject& blur = *g.blurImage.get();
  auto* image = blur.get_component<Image>();
  ASSERT_NE(image, nullptr);
  EXPECT_FALSE(image->sprite.empty()) << "the overlay is a flat tint, not streaks";
  blur.set_active(true);  // as a boost shows it
  auto& body = *g.Player->get_component<RigidBody>();
  float last = -1;
  for (float kmh : {0.0f, 40.0f, 100.0f, 160.0f, 220.0f}) {
    body.velocity = g.Player->forward() * (kmh / 3.6f);
    game.engine.run_frame();
    body.velocity = g.Player->forward() * (kmh / 3.6f);
    game.engine.run_frame();
    SCOPED_TRACE(kmh);
    if (kmh <= 40) {
      EXPECT_NEAR(image->color.a, 0.2f, 0.02f);
    } else if (kmh >= 160) {
      EXPECT_NEAR(image->color.a, 0.8f, 0.02f);
    }
    EXPECT_GE(image->color.a, last);
    last = image->color.a;
  }
}

}  // namespace
}  // namespace nl::test
