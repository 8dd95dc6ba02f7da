/*
 * Drives the in-level buttons and keys and checks the dialogs, the time scale, the sound volume
 * and the scene that gets loaded. Most tests use the small built scene and call the controller's
 * methods directly; one presses the real buttons of the shipped scene. Key presses and focus loss
 * are queued and take effect on the next frame, whereas direct calls act at once. Pausing is in
 * two steps, the dialog and silence first and the freeze half a second later, so the tests step
 * time between their checks.
 */
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "level-play/gameplay_fixture.hpp"
#include "level-play/shipped_game.hpp"
#include "platform/services/services.hpp"

namespace nl::test {
namespace {

constexpr float kFrozen = Gameplay_Script_Handler::kFrozenTimeScale;

// The three groups are hidden by a pause and come back on resume; all of them have to be active in
// the hierarchy.
bool buttons_shown(GameplayScene& s) {
  return s.active("Canvas/Group1") && s.active("Canvas/Group2") && s.active("Canvas/Group3");
}

TEST(LevelControls, BackKeyPausesAndResumeRestores) {
  GameplayScene s;
  s.build();
  s.engine.run_frames(10);
  s.engine.input().queue_tap(Key::Back);
  s.engine.run_frame();
  EXPECT_TRUE(s.active("Canvas/PauseDialog"));
  EXPECT_FALSE(s.active("Canvas/Group1"));
  // The volume belongs to the whole process, not to this scene, so a test that ends muted would
  // pass the silence on to the next.
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.0f);
  // The level runs on for half a second behind the dialog.
  s.run_seconds(0.45);
  EXPECT_FLOAT_EQ(s.engine.time().scale(), 1.0f);
  // With the 0.45 s before it this makes about 0.55 s since the pause, just past the half second
  // after which time freezes.
  s.run_seconds(0.1);
  EXPECT_FLOAT_EQ(s.engine.time().scale(), kFrozen);

  s.game->resume_game_play();
  EXPECT_FALSE(s.active("Canvas/PauseDialog"));
  EXPECT_TRUE(buttons_shown(s));
  EXPECT_FLOAT_EQ(s.engine.time().scale(), 1.0f);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
}

TEST(LevelControls, LeavingTheWindowPausesAsThePauseButtonDoesButNotAfterTheOutcome) {
  GameplayScene s;
  s.build();
  s.engine.run_frames(10);
  s.engine.input().queue_focus_lost();
  s.engine.run_frame();
  EXPECT_TRUE(s.active("Canvas/PauseDialog"));
  EXPECT_FALSE(s.active("Canvas/Group1"));
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.0f);
  s.run_seconds(0.6);
  // The freeze comes through the same delay as after the back key.
  EXPECT_FLOAT_EQ(s.engine.time().scale(), kFrozen);
  s.game->resume_game_play();
  EXPECT_FLOAT_EQ(s.engine.time().scale(), 1.0f);

  // Once the level has ended the outcome dialog stays as it is.
  s.game->level_complete_dailoug();
  // Lets a frame pass with the level already over before the focus is lost.
  s.engine.run_frame();
  s.engine.input().queue_focus_lost();
  s.engine.run_frame();
  EXPECT_FALSE(s.active("Canvas/PauseDialog"));
}

TEST(LevelControls, ResumeWithinHalfASecondCancelsThePendingFreeze) {
  GameplayScene s;
  s.build();
  s.engine.run_frames(10);
  s.game->pause_game_play();
  // Resume has to cancel every pending freeze; dropping just the latest would leave the first to
  // fire.
  s.game->pause_game_play();  // twice: two freezes pending
  // Short of the half second, so both freezes are still waiting when resume is called.
  s.run_seconds(0.2);
  s.game->resume_game_play();
  // Runs well past the time at which either freeze was due, so one that survived would show in the
  // scale.
  s.run_seconds(1.0);
  EXPECT_FLOAT_EQ(s.engine.time().scale(), 1.0f);
  EXPECT_FALSE(s.active("Canvas/PauseDialog"));
}

TEST(LevelControls, BackKeyOverTheCompletionDialogPausesThenResumesTheLevel) {
  GameplayScene s;
  s.set("RatedByUser", 1);
  s.build();
  s.game->level_complete_dailoug();
  // By now the completion dialog has frozen time by itself; the check below makes sure the back
  // key meets a frozen level.
  s.run_seconds(2.1);
  ASSERT_FLOAT_EQ(s.engine.time().scale(), kFrozen);
  s.engine.input().queue_tap(Key::Back);
  s.engine.run_frame();
  EXPECT_TRUE(s.active("Canvas/PauseDialog"));
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.0f);
  s.game->resume_game_play();
  EXPECT_FLOAT_EQ(s.engine.time().scale(), 1.0f);
  EXPECT_TRUE(buttons_shown(s));
  EXPECT_TRUE(s.active("Canvas/LevelComplete")) << "the level runs on behind the still open dialog";
}

struct ExitCase {
  const char* name;
  // A pointer to the controller method that the button calls, so one test body covers all three
  // exits.
  void (Gameplay_Script_Handler::*op)();
  const char* scene;
  bool home_screen, mode_screen;
  bool restores_listener;  // Next leaves the volume to the menu, which applies the saved one
};

class Exits : public ::testing::TestWithParam<ExitCase> {};

TEST_P(Exits, RestoreTimeAndSoundAndLoadTheScene) {
  const ExitCase& c = GetParam();
  GameplayScene s;
  s.with_sound_manager = true;
  s.build();
  // The flags are static and outlive a test. They start as the opposite of what is expected, so an
  // exit that forgets to write them fails.
  GameConstant::isHomeScreen = !c.home_screen;
  GameConstant::isModeScreen = !c.mode_screen;
  s.engine.run_frames(5);
  s.game->pause_game_play();
  s.run_seconds(1);
  // Each exit starts from a frozen and silent level, so the values checked after it show what the
  // exit put back.
  ASSERT_FLOAT_EQ(s.engine.time().scale(), kFrozen);
  // The sound manager must be top-level to outlive the load.
  s.find("SoundManager").set_parent(&s.find("Canvas"));

  (s.game->*c.op)();
  // Checked before another frame runs: the exit resets time at once, while the scene load waits
  // for the next frame.
  EXPECT_FLOAT_EQ(s.engine.time().scale(), 1.0f);
  EXPECT_FLOAT_EQ(AudioListener::volume(), c.restores_listener ? 1.0f : 0.0f);
  // Restart is left out because the test makes no claim about the menu flags for it; its two false
  // values in the table are unused here.
  if (c.op != &Gameplay_Script_Handler::restart_game_play) {
    EXPECT_EQ(GameConstant::isHomeScreen, c.home_screen);
    EXPECT_EQ(GameConstant::isModeScreen, c.mode_screen);
  }
  // It was put under the canvas above, so a null parent shows that the exit moved it back to the
  // top level before the load.
  EXPECT_EQ(SoundManager_Script::_instance->object().parent(), nullptr);
  s.engine.run_frame();
  ASSERT_FALSE(s.loaded_scenes.empty());
  EXPECT_EQ(s.loaded_scenes.back(), c.scene);
  // The handle tests false once its object is destroyed, so code that uses gsh after a load has to
  // check it first.
  EXPECT_FALSE(Gameplay_Script_Handler::gsh) << "the old controller is gone with its scene";
}

INSTANTIATE_TEST_SUITE_P(
    LevelControls, Exits,
    ::testing::Values(ExitCase{"home", &Gameplay_Script_Handler::home, "Main_Menu", true, false, true},
                      ExitCase{"next", &Gameplay_Script_Handler::next_button_pressed, "Main_Menu", false, true, false},
                      ExitCase{"restart", &Gameplay_Script_Handler::restart_game_play, "Level1", false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Each scheme button selects its scheme and shows the button of the next one.
TEST(LevelControls, SteeringSchemeButtonsCycle) {
  GameplayScene s;
  s.build();
  auto* controls = s.find("Canvas/DriveCanvas").get_component<DriveControls>();
  struct Step {
    void (Gameplay_Script_Handler::*op)();
    std::int32_t scheme;
    const char* shown;
  };
  // The last row repeats the first, which shows that the cycle closes: after the arrows, tilt
  // follows again.
  const Step cycle[] = {{&Gameplay_Script_Handler::TiltControlsActive, 1, "Canvas/SteeringButton"},
                        {&Gameplay_Script_Handler::SteeringControlsActive, 2, "Canvas/ArrowButton"},
                        {&Gameplay_Script_Handler::ArrowsControlsActive, 0, "Canvas/TiltButton"},
                        {&Gameplay_Script_Handler::TiltControlsActive, 1, "Canvas/SteeringButton"}};
  for (const Step& st : cycle) {
    (s.game->*st.op)();
    EXPECT_EQ(controls->steering_scheme, st.scheme);
    for (auto* b : {"Canvas/ArrowButton", "Canvas/TiltButton", "Canvas/SteeringButton"})
      EXPECT_EQ(s.active(b), std::string(b) == st.shown) << b << " after scheme " << st.scheme;
  }
}

// On the shipped scene, pressing the one scheme button a player sees selects
// the scheme its label names, and the presses go arrows -> tilt -> wheel -> arrows.
TEST(LevelControls, TheShippedSchemeButtonDoesWhatItsLabelSays) {
  ShippedGame game(0, 1, 1);
  game.engine.load_scene_now(2);
  game.engine.run_frames(2);
  Gameplay_Script_Handler& g = *Gameplay_Script_Handler::gsh;
  auto* controls = g.DriveCanvas->get_component<DriveControls>();
  EXPECT_EQ(controls->steering_scheme, DriveControls::Arrows) << "a level starts with the arrows";
  // Maps the label a player reads to the scheme it promises, so a button wired to the wrong method
  // fails even if the cycle order is right.
  const std::map<std::string, std::int32_t> scheme_of = {
      {"Arrows", DriveControls::Arrows}, {"Tilt", DriveControls::Tilt}, {"Wheel", DriveControls::SteeringWheel}};
  for (const char* label : {"Tilt", "Wheel", "Arrows", "Tilt"}) {
    SceneObject* shown = nullptr;
    for (const Ref<SceneObject>& b : {g.arrowButton, g.tiltButton, g.steeringButton})
      if (b->active_in_hierarchy()) {
        // Has to come before the assignment: shown is still null at the first visible button, and
        // a second one trips the check.
        EXPECT_EQ(shown, nullptr) << "two scheme buttons shown";
        shown = b.get();
      }
    ASSERT_NE(shown, nullptr) << "no scheme button shown";
    // Read before the press, because pressing swaps the visible button for another with a
    // different label.
    const std::string text = shown->child(0)->get_component<Text>()->text;
    ASSERT_EQ(text, label);
    // Goes through the button's own handler, so the wiring in the scene is tested along with the
    // method.
    shown->get_component<Button>()->press();
    game.engine.run_frame();
    EXPECT_EQ(controls->steering_scheme, scheme_of.at(text)) << "after pressing " << text;
  }
}

TEST(LevelControls, CameraAndResetButtonsReachTheVehiclePackage) {
  GameplayScene s;
  s.build();
  s.engine.run_frames(2);
  auto* camera = s.find("Levels/Level1/DriveCam").get_component<VehicleCamera>();
  s.game->ChangeCameraButton();
  EXPECT_EQ(camera->mode, VehicleCamera::Near);

  SceneObject& car = *s.game->Player;
  // A roll of 170 degrees leaves the up axis pointing almost straight down, so the dot product
  // below starts near -0.98 and has to reach 1.
  car.set_world_rotation(quat_from_euler_degrees({0, 40, 170}));  // on its roof
  glm::vec3 before = car.world_position();
  s.game->ResetCarButton();
  EXPECT_NEAR(glm::dot(car.up(), glm::vec3(0, 1, 0)), 1.0f, 1e-4f);
  // The reset also lifts the car, not just turns it.
  EXPECT_GT(car.world_position().y, before.y);
}

TEST(LevelControls, DebugTriggersEndTheLevelOnce) {
  GameplayScene s;
  s.build();
  s.engine.run_frames(2);
  // A flag that the controller looks at once per frame and clears, so setting it does nothing
  // until a frame runs.
  s.game->level_fail_test = true;
  s.engine.run_frame();
  EXPECT_FALSE(s.game->level_fail_test);
  EXPECT_TRUE(s.active("Canvas/LevelFail"));
  s.game->level_complete_test = true;
  s.engine.run_frame();
  EXPECT_FALSE(s.game->level_complete_test);
  // The second flag is used up like the first, but the level has already failed and the completion
  // dialog stays closed.
  EXPECT_FALSE(s.active("Canvas/LevelComplete"));
}

TEST(LevelControls, PromotionButtonsOpenTheirConfiguredPages) {
  ShippedConfig config;
  GameplayScene s;
  s.build();
  void (Gameplay_Script_Handler::*buttons[])() = {&Gameplay_Script_Handler::promoGame1,
                                                  &Gameplay_Script_Handler::promoGame2,
                                                  &Gameplay_Script_Handler::promoGame3};
  for (int i = 0; i < 3; ++i) {
    (s.game->*buttons[i])();
    // Stops the test if nothing was opened, since back() on an empty list is undefined.
    ASSERT_FALSE(services::opened_urls().empty());
    // The config list counts from 0, so promoGame1 opens entry 0 and promoGame3 entry 2.
    EXPECT_EQ(services::opened_urls().back(), config_string("promo_pages." + std::to_string(i)));
  }
}

}  // namespace
}  // namespace nl::test
