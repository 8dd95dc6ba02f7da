// Level start-up: read the player's choices, activate the level, take the
// vehicle, size the traffic, start the career clock, set up the environment,
// then the loading frame, the 3-2-1 countdown, the engine button and the
// objective dialog.
#include <algorithm>

#include "audio/sound_manager_script.hpp"
#include "level-objects/level_view_model_handler.hpp"
#include "level-objects/time_script.hpp"
#include "level-play/gameplay_script_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/random.hpp"
#include "platform/engine/statics.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/traffic/traffic_spawner.hpp"
#include "platform/vehicle/vehicle.hpp"
#include "saved-state/game_constant.hpp"

// Builds the playable state of a level in one pass through on_create, then hands over to timed
// routines. loadScreenDisplay takes down the loading screen and starts either the level's cut
// scene or counting, which unlocks the player's vehicle itself or leaves that to StartEngine. What
// ties the steps together is selectedLevel_Prefs: it indexes totalLevels directly and timeAllow at
// one less, so it must be final before the level is activated, the clock is set or
// returnCurrentLevelViewModel is called. Missing scene references are mostly skipped, so an
// incomplete scene still starts.
nl::Ref<Gameplay_Script_Handler> Gameplay_Script_Handler::gsh;

namespace {

// The reference is static and belongs to no single controller, so it gets its own reset besides
// the one in on_destroy.
const nl::StaticReset reset_gsh([] { Gameplay_Script_Handler::gsh.reset(); });

// The limit is inclusive: a device reporting exactly 3100 MB gets quality level 1, one reporting
// 3101 MB gets level 3.
constexpr int kLowMemoryMb = 3100;
// These are child positions in totalLevels. Race levels need no timeAllow entry, because the
// career clock is not set for them.
constexpr std::int32_t kRaceLevels[2] = {10, 11};
constexpr std::int32_t kRaceTraffic = 3;
constexpr std::int32_t kCareerTraffic = 7;

// Takes a null reference as nothing to do, which lets a scene leave out a panel or button without
// a check at every call.
void set_active(const nl::Ref<nl::SceneObject>& o, bool active) {
  if (o) o->set_active(active);
}

// Serves the player and the opponent alike. It only ever sets the flag, so calling it twice for
// one vehicle changes nothing.
void allow_control(nl::SceneObject* vehicle) {
  if (!vehicle) return;
  if (auto* v = vehicle->get_component<nl::VehicleController>()) v->accepts_control = true;
}

}  // namespace

void Gameplay_Script_Handler::on_create() {
  gsh = this;
  // Must be stored before loadScreenDisplay starts, which compares it with the current frame to
  // tell whether the scene is still being built.
  created_frame_ = engine().time().frame();

  // Always at level start, whatever the player chose in the settings.
  nl::QualitySettings::set_quality_level(nl::SystemInfo::system_memory_mb() <= kLowMemoryMb ? 1 : 3, false);
  // These two follow set_quality_level so that they have the last word over whatever that call
  // sets.
  nl::QualitySettings::vsync_count = 0;
  nl::QualitySettings::anti_aliasing = 0;

  // The parent has to be active as well for the one level child that loadNextLevel switches on to
  // appear.
  set_active(totalLevels_Parent, true);
  nl::Prefs& prefs = engine().prefs();
  // A race pick or a substitute level below changes this member only. The stored preference keeps
  // the player's own choice.
  selectedLevel_Prefs = prefs.get_int(GameConstant::currentLevelpref, 1);

  // The list is also a scene field and may arrive filled. Emptying it first keeps each index equal
  // to the child's position under the parent.
  totalLevels.clear();
  if (totalLevels_Parent)
    for (auto& child : totalLevels_Parent->children()) totalLevels.emplace_back(child.get());

  const bool race = race_mode();
  // A race ignores the stored level. The drawn index has to be 0 or 1, the two entries of
  // kRaceLevels.
  if (race) selectedLevel_Prefs = kRaceLevels[nl::random::range(0, 2)];

  // A stored level with no level child (or no allowed time) would leave the
  // scene without a level: play the nearest one that exists instead.
  std::int32_t playable = nearest_level(selectedLevel_Prefs, race);
  // Start-up carries on without a level, since the loading screen, vehicle and environment do not
  // need one.
  if (playable < 0) {
    nl::log::errorf("Gameplay_Script_Handler: the scene has no level to play (wanted level {})", selectedLevel_Prefs);
  } else if (playable != selectedLevel_Prefs) {
    nl::log::warnf("Gameplay_Script_Handler: there is no level {} to play; playing level {} instead",
                   selectedLevel_Prefs, playable);
    // Stored after the warning, which needs both numbers, and before the clock and the level
    // lookup, which read it.
    selectedLevel_Prefs = playable;
  }
  if (playable >= 0) loadNextLevel(selectedLevel_Prefs);

  // Player is assigned only further down. That is early enough, because the routine first needs it
  // after the three-second countdown.
  start(loadScreenDisplay());

  std::int32_t vehicle = GameConstant::vehicle_no;
  // Only the local copy is corrected to 0; GameConstant::vehicle_no keeps the value that was out
  // of range.
  if (vehicle < 0 || static_cast<std::size_t>(vehicle) >= VehicleNo.size()) {
    nl::log::warnf("Gameplay_Script_Handler: there is no vehicle {}; the player drives vehicle 0", vehicle);
    vehicle = 0;
  }
  // With an empty list, Player keeps whatever the scene data gave it.
  if (!VehicleNo.empty()) Player = VehicleNo[static_cast<std::size_t>(vehicle)];

  if (auto* sm = SoundManager_Script::_instance.get()) sm->playMusic_Sound(sm->gpSound_2);
  // The countdown waits in game time, so a frozen scale carried over from the last level would
  // hold it up.
  engine().time().set_scale(1);
  // However the last level was left (Restart or Home in the finish's slow
  // motion leaves a halved step), this one runs at the project's step.
  engine().time().set_fixed_step(engine().settings().fixed_step);

  // The filler's parent is the panel to switch; hiding the filler alone would leave the rest of
  // the panel on screen.
  nl::SceneObject* progress_panel = player_DistanceFiller ? player_DistanceFiller->object().parent() : nullptr;
  if (race) {
    if (progress_panel) progress_panel->set_active(true);
    if (trafficSpawner) trafficSpawner->set_counts(kRaceTraffic, kRaceTraffic);
  } else {
    if (progress_panel) progress_panel->set_active(false);
    if (trafficSpawner) trafficSpawner->set_counts(kCareerTraffic, kCareerTraffic);
    set_active(timeBar, true);
    TimeScript* timer = level_timer();
    // Level 1 uses entry 0. For level 0 the cast would wrap to a huge index, which the tests below
    // reject. An allowed time of 60 puts 120 on the clock, and StarsCalculation later gives the
    // time star if at least 60 / 4 = 15 is left.
    std::size_t entry = static_cast<std::size_t>(selectedLevel_Prefs - 1);
    if (timer && selectedLevel_Prefs >= 1 && entry < timeAllow.size())
      timer->TimerVal = 2.0f * static_cast<float>(timeAllow[entry]);
    else
      nl::log::warnf("Gameplay_Script_Handler: no level timer or allowed time for level {}", selectedLevel_Prefs);
  }

  // A season that was never stored reads as 0 and gives the forest. The choice applies to races
  // and career levels alike.
  switch (prefs.get_int(GameConstant::Season, 0)) {
    case 0: ForestScene(); break;
    case 1: DesertScene(); break;
    case 2: SnowScene(); break;
    default: break;  // no environment; GameConstant::area stays as it was
  }

  // Hits cost the player nothing, so the health panel never shows.
  if (healthFiller)
    if (nl::SceneObject* panel = healthFiller->object().parent()) panel->set_active(false);
}

void Gameplay_Script_Handler::on_destroy() {
  // If a newer controller has already put itself in gsh, the old one being destroyed must not
  // clear it.
  if (gsh.get() == this) gsh.reset();
}

// Any value but 0 means a race, and a missing preference means career. It is read afresh on each
// call, so changing the preference during a level also changes how the stars and XP are worked
// out.
bool Gameplay_Script_Handler::race_mode() const {
  return engine().prefs().get_int(GameConstant::ModePref, 0) != 0;
}

// Returns a level number, or -1 if there is none. With 12 children and 9 allowed times, career
// levels run from 1 to min(11, 9) = 9, so a wanted 0 becomes 1 and a wanted 15 becomes 9. A race
// with only 8 children ends at 7, so both race levels fall back to 7.
std::int32_t Gameplay_Script_Handler::nearest_level(std::int32_t wanted, bool race) const {
  // Child 0 is no level; career levels are children 1.. that have an allowed time.
  const auto children = static_cast<std::int32_t>(totalLevels.size());
  // The size of timeAllow is not reduced by one, because level n uses entry n - 1 and the last
  // entry therefore belongs to level size().
  std::int32_t last = race ? children - 1 : std::min(children - 1, static_cast<std::int32_t>(timeAllow.size()));
  // This also protects the clamp below, which requires its lower bound not to exceed its upper
  // one.
  if (last < 1) return -1;
  if (wanted >= 1 && wanted <= last && totalLevels[static_cast<std::size_t>(wanted)]) return wanted;
  return std::clamp(wanted, 1, last);
}

// Only switches the child on. It neither turns another level off nor changes selectedLevel_Prefs,
// so returnCurrentLevelViewModel goes on describing the level chosen at start-up. The range check
// matters because scene data and the console can call it with any number.
void Gameplay_Script_Handler::loadNextLevel(std::int32_t levelNumber) {
  if (levelNumber < 0 || static_cast<std::size_t>(levelNumber) >= totalLevels.size() ||
      !totalLevels[static_cast<std::size_t>(levelNumber)]) {
    nl::log::warnf("Gameplay_Script_Handler: no level child {}", levelNumber);
    return;
  }
  totalLevels[static_cast<std::size_t>(levelNumber)]->set_active(true);
}

nl::Routine Gameplay_Script_Handler::loadScreenDisplay() {
  set_active(loadingScreenObject, true);
  // Started while the scene is built, the loading screen stays up for the
  // scene's whole first frame and goes in the next one.
  if (engine().time().frame() == created_frame_) co_await nl::next_frame();
  co_await nl::seconds(0);
  set_active(loadingScreenObject, false);
  // A null result, as when the level lacks the component, goes straight to the countdown.
  LevelViewModel_Handler* level = returnCurrentLevelViewModel();
  if (level && level->containsCutScene)
    start(level->cutSceneInitilized());
  else
    start(counting());
}

// Shows three pictures for one second each under a single sound effect. A missing picture is
// skipped but its second is still waited out, so the countdown lasts three seconds either way.
nl::Routine Gameplay_Script_Handler::counting() {
  if (auto* sm = SoundManager_Script::_instance.get()) sm->CountDownEffect();
  // Starts as nulls, so without a countDown object the checks below simply pass over each picture.
  nl::SceneObject* pictures[3] = {};
  if (countDown)
    for (std::size_t i = 0; i < 3; ++i) pictures[i] = countDown->child(i);
  set_active(countDown, true);
  if (pictures[0]) pictures[0]->set_active(true);
  co_await nl::seconds(1);
  if (pictures[0]) pictures[0]->set_active(false);
  if (pictures[1]) pictures[1]->set_active(true);
  co_await nl::seconds(1);
  if (pictures[1]) pictures[1]->set_active(false);
  if (pictures[2]) pictures[2]->set_active(true);
  co_await nl::seconds(1);
  if (pictures[2]) pictures[2]->set_active(false);
  set_active(countDown, false);

  // A race, or a level with either rewarded-video flag set, goes on without the engine button: the
  // vehicle is unlocked and its controls appear here. In the remaining case StartEngine does both.
  if (race_mode() || isRewardedVideo_hit || isRewardedVideo_timeover) {
    set_active(engineButton, false);
    allow_control(Player.get());
    set_active(driveControls, true);
  } else {
    set_active(engineButton, true);
  }
  // The career opponent sets off while the player has yet to start the engine.
  let_opponent_drive();
}

// Does what the direct branch of counting does, with the start sound added. The opponent was
// already released when the countdown ended; releasing it again has no further effect.
void Gameplay_Script_Handler::StartEngine() {
  allow_control(Player.get());
  if (auto* sm = SoundManager_Script::_instance.get()) sm->RaceStartSoundEffect();
  set_active(engineButton, false);
  set_active(driveControls, true);
  let_opponent_drive();
}

// Does nothing when the level has no view model or names no opponent, since allow_control accepts
// null.
void Gameplay_Script_Handler::let_opponent_drive() {
  if (LevelViewModel_Handler* level = returnCurrentLevelViewModel()) allow_control(level->opponentPlayer.get());
}

// The numbers 0, 1 and 2 match the season cases in on_create and are what GameConstant::area holds
// afterwards.
void Gameplay_Script_Handler::ForestScene() { apply_environment(0, forestSkybox, forestlight, fogcolor_forest); }
void Gameplay_Script_Handler::DesertScene() { apply_environment(1, desertSkybox, desertlight, fogcolor_desert); }
void Gameplay_Script_Handler::SnowScene() { apply_environment(2, snowSkybox, snowlight, fogcolor_snow); }

void Gameplay_Script_Handler::apply_environment(std::int32_t area, const nl::Ref<nl::Material>& sky,
                                                const nl::Ref<nl::Light>& light, const nl::Color& fog) {
  GameConstant::area = area;
  nl::RenderSettings::skybox = sky;
  if (light) light->object().set_active(true);
  // Without a light the sun becomes null, while the sky and fog still change.
  nl::RenderSettings::sun = light;
  nl::RenderSettings::fog_color = fog;
}

void Gameplay_Script_Handler::showPrimaryObjectives() { initializeObjective_Text(); }

// If the level has no view model, the dialog still opens with the text the label already had. The
// flag tells Ok_dailoug_pressed to follow up with the two-second hiding of the buttons.
void Gameplay_Script_Handler::initializeObjective_Text() {
  if (LevelViewModel_Handler* level = returnCurrentLevelViewModel())
    if (objectives) objectives->text = level->objectiveText;
  set_active(objective_dailoug, true);
  showingPrimaryObjectives = true;
}

void Gameplay_Script_Handler::showSecondaryObjectives(std::int32_t temp) { initializeObjective_Text_2(temp); }

// The index counts from 0. One that is out of range is logged, and the dialog opens with its
// previous text.
void Gameplay_Script_Handler::initializeObjective_Text_2(std::int32_t temp) {
  LevelViewModel_Handler* level = returnCurrentLevelViewModel();
  if (level && temp >= 0 && static_cast<std::size_t>(temp) < level->secObjective.size()) {
    if (objectives) objectives->text = level->secObjective[static_cast<std::size_t>(temp)];
  } else {
    nl::log::warnf("Gameplay_Script_Handler: the level has no secondary objective {}", temp);
  }
  set_active(objective_dailoug, true);
}

void Gameplay_Script_Handler::Ok_dailoug_pressed() {
  click();
  set_active(objective_dailoug, false);
  if (showingPrimaryObjectives) start(disable_game_play_buttons_on_start(2.0f));
}

// The wait is in game time, so a freeze in the meantime prolongs it.
nl::Routine Gameplay_Script_Handler::disable_game_play_buttons_on_start(float disable_time) {
  hide_all_game_play_buttons();
  co_await nl::seconds(disable_time);
  show_all_game_play_buttons();
}

// Looks the level up on each call instead of keeping a pointer, so it follows selectedLevel_Prefs.
// It can return null, and callers have to test for that.
LevelViewModel_Handler* Gameplay_Script_Handler::returnCurrentLevelViewModel() {
  if (selectedLevel_Prefs < 0 || static_cast<std::size_t>(selectedLevel_Prefs) >= totalLevels.size()) return nullptr;
  const auto& level = totalLevels[static_cast<std::size_t>(selectedLevel_Prefs)];
  return level ? level->get_component<LevelViewModel_Handler>() : nullptr;
}

// Pausing and the outcome dialogs use this too, and resuming calls its counterpart. A button added
// to this group must go into both functions, or it would stay on screen behind a dialog or fail to
// come back.
void Gameplay_Script_Handler::hide_all_game_play_buttons() {
  set_active(gp_1, false);
  set_active(gp_2, false);
  set_active(gp_3, false);
}

void Gameplay_Script_Handler::show_all_game_play_buttons() {
  set_active(gp_1, true);
  set_active(gp_2, true);
  set_active(gp_3, true);
}

// Shows the panel only; whether the vehicle accepts control is a separate flag that this leaves
// alone.
void Gameplay_Script_Handler::DriveControlsActive() { set_active(driveControls, true); }
void Gameplay_Script_Handler::DriveControlsDeActive() { set_active(driveControls, false); }

nl::VehicleController* Gameplay_Script_Handler::player_vehicle() const {
  return Player ? Player->get_component<nl::VehicleController>() : nullptr;
}

// level_fail_dailoug uses this to make the body kinematic and so stop the vehicle. Null means no
// player or no body.
nl::RigidBody* Gameplay_Script_Handler::player_body() const {
  return Player ? Player->get_component<nl::RigidBody>() : nullptr;
}

// The clock is found by position, as a component on the first child of timeBar, so putting another
// child in front of it in the scene loses it. Start-up writes the time through this and
// StarsCalculation reads it back.
TimeScript* Gameplay_Script_Handler::level_timer() const {
  nl::SceneObject* first = timeBar ? timeBar->child(0) : nullptr;
  return first ? first->get_component<TimeScript>() : nullptr;
}

void Gameplay_Script_Handler::click() {
  if (auto* sm = SoundManager_Script::_instance.get()) sm->buttonClickSound();
}
