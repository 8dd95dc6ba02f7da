// A career level played from the consent question to Next with the keyboard
// alone, on the shipped scenes: the focus walks every screen, and the car is
// driven by held keys (the test steers them the way the autopilot would steer).
#include <gtest/gtest.h>

#include <map>

#include "ads-and-services/user_consent_manager.hpp"
#include "app/app_test_util.hpp"
#include "app/autopilot.hpp"
#include "app/session.hpp"
#include "level-objects/level_view_model_handler.hpp"
#include "level-play/gameplay_script_handler.hpp"
#include "platform/render/ui_focus.hpp"
#include "platform/render/ui_layout.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace {

using nl::Key;

class KeysOnly : public testing::Test {
 protected:
  KeysOnly() {
    nl::app::RunOptions o;
    o.headless = true;
    o.data_dir = dir_ / "data";
    o.content = NL_SOURCE_DIR "/data";
    o.seed = 7;
    o.memory_mb = 4096;
    session_ = nl::app::open_session(o);
    UserConsentManager::preset_answer.reset();  // asked on screen
    nl::app::load_first_scene(*session_);
  }

  nl::Engine& e() { return *session_->engine; }

  std::string focus() {
    nl::UiFocus& f = nl::ui_focus();
    f.update(e(), nl::kUiReference);
    return f.focused() ? f.focused()->path() : "(none)";
  }
  /// A key tapped, then the frames for a press to reach its button and the
  /// screen it opens to come up.
  void tap(Key k, int frames_after = 2) {
    e().input().queue_tap(k);
    e().run_frames(1 + frames_after);
  }
  void hold(Key k, bool down) {
    if (held_[k] == down) return;
    held_[k] = down;
    e().input().queue_key(k, down);
  }
  bool shown(const char* path) {
    const nl::SceneObject* o = e().find(path);
    return o && o->active_in_hierarchy();
  }
  /// Frames until the focus is on `path` (a screen still coming up), at most `max`.
  bool focus_reaches(const std::string& path, int max = 600) {
    for (int i = 0; i < max; ++i) {
      if (focus() == path) return true;
      e().run_frame();
    }
    return false;
  }

  /// Drives with held keys until the completion or fail dialog opens.
  void drive_by_keys(Gameplay_Script_Handler& g, std::uint64_t max_frames) {
    auto* v = g.Player->get_component<nl::VehicleController>();
    ASSERT_NE(v, nullptr);
    nl::app::PathFollower follower;
    if (auto* level = g.returnCurrentLevelViewModel(); level && level->opponentPlayer)
      if (auto* ai = level->opponentPlayer->get_component<nl::AIDriver>()) follower.points = ai->route();
    ASSERT_GE(follower.points.size(), 2u);
    for (std::uint64_t i = 0; i < max_frames; ++i) {
      if (shown("Canvas/LevelComplete") || shown("Canvas/LevelFail")) break;
      // What the autopilot would do, turned into keys; the car itself only
      // ever hears the keys.
      nl::app::Pedals pedals;
      follower.drive(*v, pedals);
      const float steer = pedals.steer, throttle = pedals.throttle, brake = pedals.brake;
      const bool boost = pedals.boost > 1;
      // Each key held for the share of frames the pedal or the wheel asks for.
      hold(Key::Up, pulse(gas_debt_, throttle) > 0);
      hold(Key::Down, pulse(brake_debt_, brake) > 0);
      const int dir = pulse(steer_debt_, steer);
      hold(Key::Right, dir > 0);
      hold(Key::Left, dir < 0);
      hold(Key::Shift, boost);
      e().run_frame();
    }
    for (Key k : {Key::Up, Key::Down, Key::Left, Key::Right, Key::Shift}) hold(k, false);
  }

  /// Whether the focused object is drawn where it can be pressed (inside its scroll view).
  bool focus_in_view() {
    focus();
    const nl::SceneObject* f = nl::ui_focus().focused();
    for (const nl::UiNode& n : nl::layout_ui(e(), nl::kUiReference))
      if (n.object == f) return n.visible().contains((n.rect.min + n.rect.max) * 0.5f);
    return false;
  }
  /// Consent, home and mode screens by keys, to the career's level list.
  void open_level_list() {
    ASSERT_TRUE(focus_reaches("Canvas/TermsPanel/Yes"));
    tap(Key::Enter);
    ASSERT_TRUE(focus_reaches("Canvas/Home/PlayButton"));
    tap(Key::Enter);
    ASSERT_EQ(focus(), "Canvas/Mode/CareerCard");
    tap(Key::Enter);
  }

  nl::test::TempDir dir_;
  std::unique_ptr<nl::app::Session> session_;
  /// -1, 0 or 1 this frame, so that over the frames the sum follows `want`.
  static int pulse(float& debt, float want) {
    debt += want;
    const int out = debt > 0.5f ? 1 : debt < -0.5f ? -1 : 0;
    debt -= static_cast<float>(out);
    return out;
  }

  std::map<Key, bool> held_;
  float steer_debt_ = 0, gas_debt_ = 0, brake_debt_ = 0;
};

TEST_F(KeysOnly, TheFocusWalksTheWholeLevelListScrollingItAlong) {
  e().prefs().set_int("Levels Unlocked", 5);
  open_level_list();
  // The list opens at the highest open level, which has the focus.
  const std::string card = "Canvas/LevelSelection/Viewport/Content/Level";
  ASSERT_EQ(focus(), card + "5");
  for (int to = 4; to >= 1; --to) {
    tap(Key::Left, 0);
    EXPECT_EQ(focus(), card + std::to_string(to));
    EXPECT_TRUE(focus_in_view()) << to;
  }
  for (int to = 2; to <= 9; ++to) {
    tap(Key::Right, 0);
    EXPECT_EQ(focus(), card + std::to_string(to));
    EXPECT_TRUE(focus_in_view()) << to;
  }
  tap(Key::Right, 0);  // the last card: nowhere further along
  EXPECT_EQ(focus(), card + "9");
  for (int to = 8; to >= 6; --to) {
    tap(Key::PadLeft, 0);
    EXPECT_EQ(focus(), card + std::to_string(to));
    EXPECT_TRUE(focus_in_view()) << to;
  }
  // Shoulder buttons step the list back: the focus stays on a card in view.
  for (int i = 0; i < 4; ++i) tap(Key::ShoulderLeft, 0);
  EXPECT_EQ(focus().rfind(card, 0), 0u) << focus();
  EXPECT_TRUE(focus_in_view()) << focus();
}

TEST_F(KeysOnly, CareerLevelFromConsentToNext) {
  // Consent: the question's first button; Right to No and back, Enter says yes.
  ASSERT_TRUE(focus_reaches("Canvas/TermsPanel/Yes"));
  tap(Key::Right, 0);
  EXPECT_EQ(focus(), "Canvas/TermsPanel/No");
  tap(Key::Left, 0);
  tap(Key::Enter);

  // Home, once the ad service's loading cover is gone: Play.
  ASSERT_TRUE(focus_reaches("Canvas/Home/PlayButton"));
  tap(Key::Enter);
  // Mode: the career card is first.
  ASSERT_EQ(focus(), "Canvas/Mode/CareerCard");
  tap(Key::Enter);
  // The level list opens on level 1 (the only one open); Right moves to the
  // locked level 2, whose press does nothing, and Left comes back.
  ASSERT_EQ(focus(), "Canvas/LevelSelection/Viewport/Content/Level1");
  tap(Key::Right);
  EXPECT_EQ(focus(), "Canvas/LevelSelection/Viewport/Content/Level2");
  tap(Key::Enter);
  EXPECT_TRUE(shown("Canvas/LevelSelection"));
  tap(Key::Left, 0);
  tap(Key::Enter);
  EXPECT_EQ(e().prefs().get_int("Selected Level", 0), 1);
  // Environment: Right to the desert.
  ASSERT_EQ(focus(), "Canvas/World/Forest");
  tap(Key::Right, 0);
  ASSERT_EQ(focus(), "Canvas/World/Desert");
  tap(Key::Enter);
  EXPECT_EQ(e().prefs().get_int("Season_Level", -1), 1);
  // Garage: the next-vehicle arrow is first; Down to Select.
  ASSERT_EQ(focus(), "Canvas/VehiclePanel/Right");
  tap(Key::Down, 0);
  ASSERT_EQ(focus(), "Canvas/VehiclePanel/Select");
  tap(Key::Enter);

  // The level: after the countdown the engine button takes the focus.
  ASSERT_TRUE(focus_reaches("Canvas/Primary/EngineButton", 3000));
  Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get();
  ASSERT_NE(g, nullptr);
  tap(Key::Enter);
  EXPECT_FALSE(shown("Canvas/Primary/EngineButton"));
  // Driving: the keys are the car's, nothing on the level's screen has focus.
  EXPECT_EQ(focus(), "(none)");
  drive_by_keys(*g, 60 * 120);
  ASSERT_TRUE(shown("Canvas/LevelComplete")) << "the level was not completed";

  // The completion: its double-XP offer is first; Down to the row of exits
  // and Right to Next, once the count is done.
  ASSERT_TRUE(focus_reaches("Canvas/LevelComplete/DoubleXpButton"));
  e().run_frames(120);
  tap(Key::Down, 0);
  EXPECT_EQ(focus(), "Canvas/LevelComplete/RestartButton");
  tap(Key::Right, 0);
  ASSERT_EQ(focus(), "Canvas/LevelComplete/NextButton");
  tap(Key::Enter);
  e().run_frames(5);
  EXPECT_EQ(e().scenes().active_name(), "Main_Menu");
  EXPECT_TRUE(shown("Canvas/Mode"));
  EXPECT_EQ(e().prefs().get_int("Levels Unlocked", 0), 2);
  EXPECT_EQ(e().prefs().get_int("XP", 0), 2200);
  EXPECT_TRUE(focus_reaches("Canvas/Mode/CareerCard"));
}

}  // namespace
