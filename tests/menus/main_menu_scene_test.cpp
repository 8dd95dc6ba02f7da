// The shipped menu scene, loaded through the content loader: its controls
// lead through every screen to the gameplay scene in both modes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "shipped_menu.hpp"
#include "audio/sound_manager_script.hpp"
#include "menus/menus_script_handler.hpp"
#include "menus/states_handler.hpp"
#include "menus/vehicle_selection.hpp"
#include "platform/engine/engine.hpp"
#include "platform/scene_data/action.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/store/sqlite_prefs.hpp"
#include "platform/ui/ui.hpp"
#include "saved-state/game_constant.hpp"

namespace menus::test {
namespace {

// Presses the scene's own controls by path, so a renamed object or a broken binding fails here
// even when the handler's methods still work. Three unlocked levels are needed for the Level3 card
// to accept the press.
TEST(MainMenuScene, CareerFromHomeToLevel1) {
  ShippedMenu m;
  m.prefs->set_int("Levels Unlocked", 3);
  m.open();
  ASSERT_TRUE(Menus_Script_Handler::msh);
  EXPECT_EQ(m.menu().level.size(), 9u);
  EXPECT_TRUE(m.shown("Canvas/Home"));
  m.press("Canvas/Home/PlayButton");
  m.press("Canvas/Mode/CareerCard");
  EXPECT_TRUE(m.shown("Canvas/LevelSelection"));
  m.press("Canvas/LevelSelection/Viewport/Content/Level3");
  EXPECT_EQ(m.prefs->get_int("Selected Level", 0), 3);
  m.press("Canvas/World/Desert");
  EXPECT_EQ(m.prefs->get_int("Season_Level", -1), 1);
  EXPECT_TRUE(m.shown("Canvas/VehiclePanel"));
  EXPECT_TRUE(m.shown("Garage/Vehicle0"));
  m.press("Canvas/VehiclePanel/Select");
  // The loading bar needs about 20 seconds to fill. The limit of 1260 frames is 21 seconds at 60
  // frames a second, which leaves one second to spare.
  EXPECT_TRUE(m.engine.run_until([&] { return m.level1_builds == 1; }, 60 * 21));
  // Career is stored as mode 0, so the fallback of -1 keeps a value that was never saved from
  // passing.
  EXPECT_EQ(m.prefs->get_int("Mode", -1), 0);
}

// Two unlocked levels are enough to open the race card, and 5000 XP pays for the second vehicle.
TEST(MainMenuScene, RaceWithABoughtVehicle) {
  ShippedMenu m;
  m.prefs->set_int("Levels Unlocked", 2);
  m.prefs->set_int("XP", 5000);
  m.open();
  m.press("Canvas/Home/PlayButton");
  m.press("Canvas/Mode/RaceCard");
  EXPECT_TRUE(m.shown("Canvas/Difficulty"));
  m.press("Canvas/Difficulty/Expert");
  m.press("Canvas/World/Snow");
  m.press("Canvas/VehiclePanel/Right");
  EXPECT_TRUE(m.shown("Canvas/VehiclePanel/LockPanel"));
  m.press("Canvas/VehiclePanel/LockPanel/Buy");
  // The saved key counts vehicles from one, while xps and GameConstant::vehicle_no count from
  // zero: the second vehicle is unLockCar2, xps[1] and vehicle_no 1.
  EXPECT_EQ(m.prefs->get_int("unLockCar2", 0), 1);
  // The price is read from the scene, so it can be retuned without touching this expectation.
  EXPECT_EQ(m.prefs->get_int("XP", 0), 5000 - m.engine.find("Menu")->get_component<VehicleSelection>()->xps[1]);
  m.press("Canvas/VehiclePanel/Select");
  EXPECT_EQ(GameConstant::vehicle_no, 1);
  EXPECT_TRUE(m.engine.run_until([&] { return m.level1_builds == 1; }, 60 * 25));
  EXPECT_EQ(m.prefs->get_int("Mode", -1), 1);
  EXPECT_EQ(m.prefs->get_int("Deficulti_Level", -1), 2);
  EXPECT_EQ(m.prefs->get_int("Season_Level", -1), 2);
}

// The menu handler and the garage screen take turns being enabled. Going back has to swap them as
// well as the visible screens, or the home screen would appear with its handler still disabled.
TEST(MainMenuScene, GarageBackReturnsHomeAndHandsControlBack) {
  ShippedMenu m;
  m.open();
  m.press("Canvas/Home/PlayButton");
  m.press("Canvas/Mode/CareerCard");
  m.press("Canvas/LevelSelection/Viewport/Content/Level1");
  m.press("Canvas/World/Forest");
  auto* v = m.engine.find("Menu")->get_component<VehicleSelection>();
  // Makes sure the garage really took over first; otherwise the final check that it is disabled
  // would prove nothing.
  ASSERT_TRUE(v->enabled());
  m.press("Canvas/VehiclePanel/Back");
  EXPECT_TRUE(m.shown("Canvas/Home"));
  EXPECT_FALSE(m.shown("Canvas/VehiclePanel"));
  EXPECT_FALSE(m.shown("Garage"));
  EXPECT_TRUE(m.menu().enabled());
  EXPECT_FALSE(v->enabled());
}

// The first vehicle is free and prices rise strictly, so two equal neighbours fail as well as a
// drop.
TEST(MainMenuScene, VehiclesFormAPricedProgression) {
  ShippedMenu m;
  m.open();
  auto* v = m.engine.find("Menu")->get_component<VehicleSelection>();
  // An assertion and not an expectation, because the loop below indexes up to 5 and must not run
  // on a shorter list.
  ASSERT_EQ(v->xps.size(), 6u);
  ASSERT_EQ(v->busNames.size(), 6u);
  EXPECT_EQ(v->xps[0], 0);
  for (std::size_t i = 1; i < 6; ++i) EXPECT_GT(v->xps[i], v->xps[i - 1]) << i;
  for (const auto& holder : v->states) {
    ASSERT_TRUE(holder);
    EXPECT_NE(holder->get_component<StatesHandler>(), nullptr) << holder->name;
  }
}

// The menu scene carries a sound manager of its own, which gives way when one already lives on
// from the consent scene. The slider's action must still work after that copy has gone.
TEST(MainMenuScene, VolumeSliderReachesTheLiveSoundManager) {
  ShippedMenu m;
  // Through the consent scene, which brings the sound manager that lives on.
  m.engine.load_scene_now(0);
  m.engine.run_frame();
  SoundManager_Script* live = SoundManager_Script::_instance.get();
  ASSERT_NE(live, nullptr);
  m.open();
  m.engine.run_frame();  // the menu's own copy is gone now
  // Comparing with the pointer taken before the menu was loaded proves that the earlier manager
  // survived, not merely that some manager exists.
  ASSERT_EQ(SoundManager_Script::_instance.get(), live);
  nl::Slider* volume = m.menu().volumeSilder_ref.get();
  volume->value = 0.3f;
  // Runs the action bound in the scene data with the slider's new value. A true result is
  // required, so a binding that cannot be carried out fails before the saved value is looked at.
  EXPECT_TRUE(nl::invoke(volume->on_change, 0.3f));
  EXPECT_FLOAT_EQ(m.prefs->get_float("savedVolume", 1), 0.3f);
}

}  // namespace
}  // namespace menus::test
