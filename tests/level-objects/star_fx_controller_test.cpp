/*
 * Plays the star reveal of a dialog frame by frame and counts the stars that are on at chosen
 * moments. build() makes a closed dialog with a row of three stars, and opening the dialog starts
 * the reveal. The RevealRow it returns holds plain pointers into the engine's scene, so the Engine
 * has to outlive it.
 */
#include <gtest/gtest.h>

#include "level-objects/star_fx_controller.hpp"
#include "platform/engine/engine.hpp"

namespace nl::test {
namespace {

struct RevealRow {
  starFxController* stars = nullptr;
  SceneObject* dialog = nullptr;
};

RevealRow build(Engine& e, std::int32_t ea) {
  Engine::BuildScope scope(e);
  SceneObject& dialog = e.create_object("Dialog");
  // Closed while it is being built, so the reveal starts when a test opens the dialog.
  dialog.set_active(false);
  SceneObject& row = e.create_object("Stars", &dialog);
  auto& fx = row.add_component<starFxController>();
  for (int i = 0; i < 3; ++i) fx.starFX.emplace_back(&e.create_object("Star" + std::to_string(i), &row));
  fx.delay = 0.5f;
  fx.ea = ea;
  return {&fx, &dialog};
}

int shown(const starFxController& fx) {
  int n = 0;
  for (auto& s : fx.starFX) n += s->active_self() ? 1 : 0;
  return n;
}

// Frames are 1/60 s of real time; the game behind stands nearly still.
class StarReveal : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(StarReveal, OneStarPerDelayInUnscaledTime) {
  const std::int32_t ea = GetParam();
  Engine e;
  RevealRow r = build(e, ea);
  // At this scale half a second of game time would take 50,000 real seconds, so stars that appear
  // on schedule must be timed by the unscaled clock.
  e.time().set_scale(0.00001f);
  r.dialog->set_active(true);
  EXPECT_EQ(shown(*r.stars), 0);
  // Star k appears at k × 0.5 s (frame 30 k, give or take the float sum);
  // the reveal ends one delay after the last.
  for (int k = 1; k <= ea + 1; ++k) {
    // Runs up to two frames before the due frame, counting from the frame already reached: for k =
    // 2 the target is 58, and with 32 frames done it runs 26.
    e.run_frames(30 * static_cast<std::uint64_t>(k) - 2 - e.time().frame());
    EXPECT_EQ(shown(*r.stars), k - 1) << "just before " << k * 0.5 << " s";
    EXPECT_FALSE(r.stars->isEnd);
    e.run_frames(4);
    // The last pass, k = ea + 1, adds no star and covers the closing delay. With ea = 0 it is the
    // one pass.
    EXPECT_EQ(shown(*r.stars), std::min(k, ea)) << "just after " << k * 0.5 << " s";
  }
  EXPECT_TRUE(r.stars->isEnd);
  e.run_frames(120);
  EXPECT_EQ(shown(*r.stars), ea) << "the stars stay as revealed";
}

INSTANTIATE_TEST_SUITE_P(StarFx, StarReveal, ::testing::Values(0, 2, 3));

TEST(StarFx, ReopeningOrTheDownKeyReplays) {
  Engine e;
  RevealRow r = build(e, 2);
  r.dialog->set_active(true);
  e.run_frames(120);
  ASSERT_EQ(shown(*r.stars), 2);
  e.input().queue_tap(Key::Down);
  e.run_frame();
  EXPECT_EQ(shown(*r.stars), 0);
  EXPECT_FALSE(r.stars->isEnd);
  // 40 frames are about 0.67 s, past the first star at 0.5 s and short of the second at 1 s.
  e.run_frames(40);
  EXPECT_EQ(shown(*r.stars), 1);

  r.dialog->set_active(false);
  // No frame runs before the checks, so the reset has to happen on activation itself.
  r.dialog->set_active(true);
  EXPECT_EQ(shown(*r.stars), 0);
  EXPECT_EQ(r.stars->currentEa, 0);
}

}  // namespace
}  // namespace nl::test
