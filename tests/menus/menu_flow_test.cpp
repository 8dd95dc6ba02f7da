// The menu's screen graph, its entry screen, the loading bar, the back key,
// the race-locked notice and the sliding sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "menu_scene.hpp"
#include "menus/splash_video.hpp"
#include "platform/scene_data/reflect.hpp"
#include "platform/services/services.hpp"
#include "saved-state/game_constant.hpp"

namespace menus::test {
namespace {

using Screen = nl::Ref<nl::SceneObject> Menus_Script_Handler::*;
using H = Menus_Script_Handler;

// The screens that the graph test snapshots and compares, with names for failure messages.
// Pointers to members let one table serve the new handler built for each row. A screen left out of
// this list can change without the test noticing, so a new screen of the graph belongs here.
const std::vector<std::pair<const char*, Screen>> kScreens = {
    {"main_menu_screen", &H::main_menu_screen}, {"modeScreen", &H::modeScreen},
    {"multiplayerCardLock", &H::multiplayerCardLock}, {"modeunlockDilague", &H::modeunlockDilague},
    {"level_selection", &H::level_selection}, {"DifficultiScreen", &H::DifficultiScreen},
    {"worldScreen", &H::worldScreen}, {"vehicleSelection", &H::vehicleSelection},
    {"garage", &H::garage}, {"loadingScreenObject", &H::loadingScreenObject},
    {"exit", &H::exit}};

// Which interstitial an operation must request: Selection stands for kSelectionUnit, Mode for
// kModeUnit, and None means that neither unit may be asked for.
enum class Ad { None, Selection, Mode };

// One expected transition. A screen in neither shows nor hides must keep its state, so a row
// describes the complete effect on kScreens and not just the interesting part.
struct GraphRow {
  // Method name without the class; the test adds the "Menus_Script_Handler." prefix for the
  // lookup.
  const char* op;
  std::optional<std::int32_t> arg;
  // Runs before the screens are forced and recorded, so whatever it changes itself is not counted
  // as an effect of the operation.
  std::function<void(MenuScene&)> setup;
  bool click;
  // Keys and the exact values that the operation must write to the store.
  std::vector<std::pair<std::string, std::int32_t>> saves;
  std::vector<Screen> shows, hides;
  std::optional<bool> in_level_selection;  // nullopt: left as it was
  Ad ad;
};

// Rows without preparation need a real function here, since calling an empty std::function throws.
void no_setup(MenuScene&) {}
// Sets the cached count directly and leaves the store alone. MultiPlayer_Mode then takes the open
// branch at 2 and the locked branch at 1.
void race_open(MenuScene& s) { s.menu->playerPrefUnlockValue = 2; }
void race_locked(MenuScene& s) { s.menu->playerPrefUnlockValue = 1; }
// Locks start out closed in the built scene. Checking them against the empty store opens card 1,
// which the PlayLevel row needs.
void cards_checked(MenuScene& s) { s.menu->levelCheck(); }

const std::vector<Screen> kVehicleShows = {&H::vehicleSelection, &H::garage};

// One row per operation of the screen graph, as a player meets them.
const std::vector<GraphRow> kGraph = {
    {"playButton", {}, no_setup, true, {}, {&H::modeScreen}, {&H::main_menu_screen}, {}, Ad::None},
    {"SinglePlayer_Mode", {}, no_setup, true, {{"Mode", 0}}, {&H::level_selection},
     {&H::modeScreen, &H::main_menu_screen}, true, Ad::Selection},
    {"DataIatialize", {}, no_setup, false, {}, {&H::level_selection}, {&H::modeScreen, &H::main_menu_screen}, true,
     Ad::None},
    {"MultiPlayer_Mode", {}, race_open, true, {{"Mode", 1}}, {&H::DifficultiScreen},
     {&H::multiplayerCardLock, &H::modeScreen, &H::main_menu_screen}, {}, Ad::Selection},
    {"MultiPlayer_Mode", {}, race_locked, true, {{"Mode", 1}}, {&H::modeunlockDilague}, {}, {}, Ad::Selection},
    {"Easy_Opponent", {}, no_setup, true, {{"Deficulti_Level", 0}}, {&H::worldScreen}, {&H::DifficultiScreen}, {},
     Ad::None},
    {"Normal_Opponent", {}, no_setup, true, {{"Deficulti_Level", 1}}, {&H::worldScreen}, {&H::DifficultiScreen}, {},
     Ad::None},
    {"Expert_Opponent", {}, no_setup, true, {{"Deficulti_Level", 2}}, {&H::worldScreen}, {&H::DifficultiScreen}, {},
     Ad::None},
    {"PlayLevel", 1, cards_checked, true, {{"Selected Level", 1}}, {&H::worldScreen}, {&H::level_selection}, {},
     Ad::None},
    {"ForestSelect", {}, no_setup, true, {{"Season_Level", 0}}, kVehicleShows, {&H::level_selection, &H::worldScreen},
     {}, Ad::Selection},
    {"DesertSelect", {}, no_setup, true, {{"Season_Level", 1}}, kVehicleShows, {&H::level_selection, &H::worldScreen},
     {}, Ad::Selection},
    {"SnowSelect", {}, no_setup, true, {{"Season_Level", 2}}, kVehicleShows, {&H::level_selection, &H::worldScreen},
     {}, Ad::Selection},
    {"VehicleSelection", {}, no_setup, true, {}, kVehicleShows, {&H::level_selection}, {}, Ad::None},
    {"backButton", {}, no_setup, true, {}, {&H::main_menu_screen},
     {&H::level_selection, &H::worldScreen, &H::modeScreen, &H::vehicleSelection}, false, Ad::Mode},
    {"backlevelButton", {}, no_setup, true, {}, {&H::main_menu_screen},
     {&H::level_selection, &H::worldScreen, &H::modeScreen, &H::vehicleSelection}, false, Ad::Mode},
    {"backforlevel", {}, no_setup, true, {}, {&H::level_selection},
     {&H::main_menu_screen, &H::worldScreen, &H::modeScreen, &H::vehicleSelection}, false, Ad::Mode},
    {"backmyself", {}, no_setup, true, {}, {&H::modeScreen},
     {&H::main_menu_screen, &H::level_selection, &H::worldScreen, &H::DifficultiScreen}, false, Ad::Mode},
    {"backads", {}, no_setup, false, {}, {}, {}, {}, Ad::Mode},
    {"GamePlaySceneLoad", {}, no_setup, false, {}, {&H::loadingScreenObject}, {}, {}, Ad::None},
    {"no", {}, no_setup, false, {}, {}, {&H::exit}, {}, Ad::None},
};

// A linear search, because pointers to members can be compared for equality but have no ordering
// for a sorted container.
bool contains(const std::vector<Screen>& v, Screen s) { return std::find(v.begin(), v.end(), s) != v.end(); }

// Each row gets a fresh scene and one call, and no frame runs between the call and the checks.
// Only what the operation does at once is therefore measured; delayed effects such as the sliding
// sound have their own tests.
TEST(MenuFlow, EveryOperationOfTheScreenGraph) {
  for (const GraphRow& row : kGraph) {
    SCOPED_TRACE(std::string(row.op) + (row.arg ? " " + std::to_string(*row.arg) : ""));
    MenuScene s;
    s.open();
    s.run_seconds(1.2);  // past the start-up loading screen
    H& h = *s.menu;
    row.setup(s);
    // Every change the row makes must be visible, and nothing else may change.
    for (auto& [name, screen] : kScreens) {
      // Starts the screen in the opposite state. Without this, a row that expects a screen to be
      // hidden would pass on a screen that was hidden all along.
      if (contains(row.shows, screen)) (h.*screen)->set_active(false);
      if (contains(row.hides, screen)) (h.*screen)->set_active(true);
    }
    // Taken after the forcing above, so it is the right reference for screens the row does not
    // mention.
    std::vector<bool> before;
    for (auto& [name, screen] : kScreens) before.push_back((h.*screen)->active_self());
    // Stores a wrong value first: an expected Mode of 1 starts as 8, so the check passes only if
    // the operation really writes.
    for (auto& [key, value] : row.saves) s.prefs->set_int(key, value + 7);
    // Starts from the opposite of the expected flag. Where the row expects no change it starts as
    // true, so an unwanted reset to false is caught.
    h.inLevelSelection = row.in_level_selection ? !*row.in_level_selection : true;
    const bool level_selection_before = h.inLevelSelection;
    s.clear_effect();

    // Finds the operation by name through the reflection table, so the test also covers its
    // registration there.
    auto bound = nl::find_operation(h.object(), std::string("Menus_Script_Handler.") + row.op);
    nl::OpArg arg;
    // The argument takes the kind the operation declares; only a row with a number, such as
    // PlayLevel, fills in the integer.
    arg.kind = bound.op->arg;
    if (row.arg) arg.i = *row.arg;
    bound.op->call(*bound.component, arg);

    EXPECT_EQ(s.effect(), row.click ? "click" : "");
    for (auto& [key, value] : row.saves) EXPECT_EQ(s.prefs->get_int(key, -1), value) << key;
    for (std::size_t i = 0; i < kScreens.size(); ++i) {
      auto [name, screen] = kScreens[i];
      bool expected = contains(row.shows, screen) ? true : contains(row.hides, screen) ? false : before[i];
      EXPECT_EQ((h.*screen)->active_self(), expected) << name;
    }
    EXPECT_EQ(h.inLevelSelection, row.in_level_selection.value_or(level_selection_before));
    // Exact counts, so a doubled request fails just as a missing one does, and so does a request
    // for the other unit.
    EXPECT_EQ(MenuScene::interstitial_requests(kSelectionUnit), row.ad == Ad::Selection ? 1 : 0);
    EXPECT_EQ(MenuScene::interstitial_requests(kModeUnit), row.ad == Ad::Mode ? 1 : 0);
  }
}

// Choosing an environment disables the menu handler and enables the garage screen in the same
// call. The sliding sound that the handler scheduled must still play one second later: silent at
// 0.9 seconds, heard by 1.1.
TEST(MenuFlow, EnvironmentChoiceHandsControlToTheGarage) {
  MenuScene s;
  s.open();
  s.menu->DesertSelect();
  EXPECT_FALSE(s.menu->enabled());
  EXPECT_TRUE(s.garage_screen->enabled());
  // Ours even though the handler is disabled now.
  s.clear_effect();
  s.run_seconds(0.9);
  EXPECT_EQ(s.effect(), "");
  s.run_seconds(0.2);
  EXPECT_EQ(s.effect(), "sliding");
}

// The home flag wins when both are set. With neither set, the handler shows no entry screen. Only
// entry through the mode screen refreshes the locks, which two saved levels make visible as two
// open cards and an open race card.
TEST(MenuFlow, EntryScreenFollowsTheCrossSceneFlags) {
  struct Case {
    bool home, mode;
    bool home_shown, mode_shown, locks_refreshed;
  };
  const Case cases[] = {
      {false, false, false, false, false},
      {true, false, true, false, false},
      {true, true, true, false, false},
      {false, true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "isHomeScreen " << c.home << ", isModeScreen " << c.mode);
    // The home screen starts hidden, so finding it active means that the handler showed it.
    MenuScene s({.home_visible = false});
    s.prefs->set_int("Levels Unlocked", 2);
    // The flags must be in place before open(), whose first frame chooses the entry screen.
    GameConstant::isHomeScreen = c.home;
    GameConstant::isModeScreen = c.mode;
    s.open();
    EXPECT_EQ(s.menu->main_menu_screen->active_self(), c.home_shown);
    EXPECT_EQ(s.menu->modeScreen->active_self(), c.mode_shown);
    // Every card starts locked, so 0 means the locks were not touched at all.
    EXPECT_EQ(s.open_cards(), c.locks_refreshed ? 2 : 0);
    EXPECT_EQ(s.menu->multiplayerCardLock->active_self(), !c.locks_refreshed);
    // The menu only reads the flags.
    EXPECT_EQ(GameConstant::isHomeScreen, c.home);
    EXPECT_EQ(GameConstant::isModeScreen, c.mode);
  }
}

// The handler does not hide the home screen on this path, so the scene itself has to supply it
// hidden if only the mode screen should be seen.
TEST(MenuFlow, ModeEntryLeavesTheHomeScreenAsTheSceneHasIt) {
  MenuScene s;  // home visible in the scene
  GameConstant::isModeScreen = true;
  s.open();
  EXPECT_TRUE(s.menu->modeScreen->active_self());
  EXPECT_TRUE(s.menu->main_menu_screen->active_self());
}

// Saved volumes must reach both the audio side and the sliders, or the settings dialog would
// disagree with what is heard.
TEST(MenuFlow, StartUpShowsTheLoadingScreenForOneSecondAndRestoresSettings) {
  MenuScene s;
  s.prefs->set_float("savedVolume", 0.25f);
  s.prefs->set_float("savedMusicVolume", 0.5f);
  // A scale left over from earlier play, which start-up must put back to 1.
  s.engine.time().set_scale(0.5f);
  s.open();
  EXPECT_EQ(s.engine.time().scale(), 1.0f);
  EXPECT_TRUE(s.menu->loadingScreenObject->active_self());
  EXPECT_FLOAT_EQ(nl::AudioListener::volume(), 0.25f);
  auto* sm = SoundManager_Script::_instance.get();
  EXPECT_FLOAT_EQ(sm->music_channel()->volume, 0.5f);
  EXPECT_EQ(sm->music_channel()->clip.get(), sm->mmSound.get());
  EXPECT_FLOAT_EQ(s.menu->volumeSilder_ref->value, 0.25f);
  EXPECT_FLOAT_EQ(s.menu->musicSilder_ref->value, 0.5f);
  // Brackets the one-second mark: 57 frames end just before it, and the 6 frames that follow carry
  // the time past it.
  s.run_seconds(0.95);
  EXPECT_TRUE(s.menu->loadingScreenObject->active_self());
  s.run_seconds(0.1);
  EXPECT_FALSE(s.menu->loadingScreenObject->active_self());
}

// Three frames from 0.75 reach 0.9375 and must load nothing; the fourth reaches 1 and loads Level1
// at once.
TEST(MenuFlow, LoadingBarIssuesExactlyOneLoadWhenItIsFull) {
  MenuScene s;
  s.open();
  // 1.25 s frames fill 1/16 a frame: exact in binary, so the frame is certain.
  s.engine.set_frame_time(1.25);
  s.menu->loadimage->fill_amount = 0.75f;
  s.menu->GamePlaySceneLoad();
  EXPECT_FALSE(s.menu->leveload);
  s.engine.run_frames(3);
  EXPECT_EQ(s.level1_builds, 0);
  EXPECT_FLOAT_EQ(s.menu->loadimage->fill_amount, 0.9375f);
  s.engine.run_frame();
  EXPECT_EQ(s.level1_builds, 1);
  EXPECT_EQ(s.engine.scenes().active_name(), "Level1");
  // Further frames must not issue the load again. The total of two loads is the menu itself plus
  // Level1.
  s.engine.run_frames(5);
  EXPECT_EQ(s.level1_builds, 1);
  EXPECT_EQ(s.engine.scenes().loads_completed(), 2);
}

// Progress belongs to the handler's own frame updates, so a disabled handler leaves the bar at 0
// however long it waits. Once enabled it needs the full 20 seconds, and the extra 0.1 gives a few
// frames of margin.
TEST(MenuFlow, LoadingBarFillsOnlyWhileTheHandlerIsEnabled) {
  MenuScene s;
  s.open();
  s.menu->GamePlaySceneLoad();
  s.menu->set_enabled(false);
  s.run_seconds(30);
  EXPECT_EQ(s.level1_builds, 0);
  EXPECT_EQ(s.menu->loadimage->fill_amount, 0.0f);
  s.menu->set_enabled(true);
  s.run_seconds(20.1);
  EXPECT_EQ(s.level1_builds, 1);
}

// The key works only while the handler is enabled and inLevelSelection is false. That flag, not
// the visible screen, decides.
TEST(MenuFlow, BackKeyOpensTheExitConfirmationOnlyOutsideTheLevelSelection) {
  struct Case {
    const char* what;
    std::function<void(Menus_Script_Handler&)> before;
    bool exit_shown;
  };
  // backforlevel shows the level list yet clears the flag, so the key opens the confirmation
  // there. In vehicle selection the flag is clear too, but the handler is disabled.
  const Case cases[] = {
      {"home screen", [](H&) {}, true},
      {"level selection", [](H& h) { h.SinglePlayer_Mode(); }, false},
      {"environment screen after a level", [](H& h) {
         h.SinglePlayer_Mode();
         h.PlayLevel(1);
       }, false},
      {"level selection after backforlevel", [](H& h) {
         h.SinglePlayer_Mode();
         h.backforlevel();
       }, true},
      {"vehicle selection", [](H& h) { h.VehicleSelection(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MenuScene s;
    s.open();
    c.before(*s.menu);
    // The tap is only queued here; the handler sees it during the frame that follows.
    s.engine.input().queue_tap(nl::Key::Back);
    s.engine.run_frame();
    EXPECT_EQ(s.menu->exit->active_self(), c.exit_shown);
  }
}

// The frame after no() gives a mistaken quit request time to show before yes() is tried.
TEST(MenuFlow, ExitConfirmationQuitsOrCloses) {
  MenuScene s;
  s.open();
  s.menu->exit->set_active(true);
  s.menu->no();
  EXPECT_FALSE(s.menu->exit->active_self());
  s.engine.run_frame();
  EXPECT_FALSE(s.engine.quit_requested());
  s.menu->yes();
  s.engine.run_frame();
  EXPECT_TRUE(s.engine.quit_requested());
}

TEST(MenuFlow, RaceLockedNoticeShowsTwoSecondsFromTheFirstPress) {
  MenuScene s;
  s.open();
  s.menu->MultiPlayer_Mode();
  EXPECT_TRUE(s.menu->modeunlockDilague->active_self());
  s.run_seconds(1);
  s.menu->MultiPlayer_Mode();
  s.run_seconds(0.95);
  EXPECT_TRUE(s.menu->modeunlockDilague->active_self());
  s.run_seconds(0.1);
  EXPECT_FALSE(s.menu->modeunlockDilague->active_self());
  EXPECT_FALSE(s.menu->DifficultiScreen->active_self());
}

TEST(MenuFlow, SlidingSoundOneSecondAfterTheLevelSelectionOpens) {
  MenuScene s;
  s.open();
  s.menu->SinglePlayer_Mode();
  // Removes the click that opening the level selection played, so the silence checked below is
  // real.
  s.clear_effect();
  s.run_seconds(0.95);
  EXPECT_EQ(s.effect(), "");
  s.run_seconds(0.1);
  EXPECT_EQ(s.effect(), "sliding");
}

// Walks through steps that would each play a click, then waits long enough for the delayed sliding
// sound to come due with no manager. The saved season and the open vehicle panel show that the
// chain ran to its end.
TEST(MenuFlow, WorksWithoutASoundManager) {
  MenuScene s({.sound_manager = false});
  s.open();
  s.menu->playButton();
  s.menu->SinglePlayer_Mode();
  s.menu->PlayLevel(1);
  s.menu->SnowSelect();
  s.run_seconds(1.1);
  EXPECT_EQ(s.prefs->get_int("Season_Level", -1), 2);
  EXPECT_TRUE(s.menu->vehicleSelection->active_self());
}

TEST(SplashVideo, LoadsTheMenuBeforeItsFirstFrame) {
  MenuScene s;
  // Replaces the fixture's builder, so Main_Menu loads empty here and only the scene change is
  // tested. The splash component exists only in the first scene of the build list.
  s.engine.scenes().set_builder([&](nl::Engine& e, const nl::SceneEntry& entry) {
    if (entry.name == "Consent") e.create_object("Splash").add_component<SplashVideo>();
  });
  s.engine.load_scene_now(0);
  s.engine.run_frame();
  EXPECT_EQ(s.engine.scenes().active_name(), "Main_Menu");
}

}  // namespace
}  // namespace menus::test
