/*
 * Builds a whole gameplay scene in code and gives tests short ways to look things up in it and
 * step it. build() creates the objects group by group inside one BuildScope, adds the controller
 * last and then wires its references by path, so the paths in the builders and in wire() have to
 * agree. The controller starts when the scope closes and finds everything in place. Saved values
 * and with_sound_manager are read during or after build(), so they have to be set before it.
 */
#pragma once
// A small gameplay scene built in C++: the controller with every reference it
// uses, a levels parent (placeholder 0, career levels 1..9, race levels 10 and
// 11), two player vehicles, the play screen, the dialogs and the three
// environments. Set the saved values, then build() and step frames.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_manager_script.hpp"
#include "level-objects/level_view_model_handler.hpp"
#include "level-objects/star_fx_controller.hpp"
#include "level-objects/time_script.hpp"
#include "level-play/gameplay_script_handler.hpp"
#include "platform/audio/audio.hpp"
#include "platform/engine/engine.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/render/scene_settings.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/store/sqlite_prefs.hpp"
#include "platform/traffic/traffic_spawner.hpp"
#include "platform/ui/ui.hpp"
#include "platform/vehicle/drive_controls.hpp"
#include "platform/vehicle/vehicle.hpp"
#include "platform/vehicle/vehicle_camera.hpp"
#include "saved-state/game_constant.hpp"

namespace nl::test {

/// The shipped config.json, for the store and promotion pages, while in scope.
struct ShippedConfig {
  ShippedConfig() { set_content(std::make_shared<Content>(Content::open(NL_SOURCE_DIR "/data"))); }
  ~ShippedConfig() { set_content(nullptr); }
  // Not copyable, because the destructor of a copy would clear the global content while the first
  // object is still in scope.
  ShippedConfig(const ShippedConfig&) = delete;
  ShippedConfig& operator=(const ShippedConfig&) = delete;
};

struct GameplayScene {
  static constexpr int kCareerLevels = 9;
  static constexpr int kCutSceneLevel = 2;

  // Declared before engine, which keeps a raw pointer to it: members are destroyed in reverse
  // order, so the engine goes first. The database lives in memory, so each fixture starts with no
  // saved values and leaves no file.
  std::unique_ptr<SqlitePrefs> prefs = SqlitePrefs::open(":memory:");
  Engine engine;
  // Null until build() has run; player(), timer() and the other shortcuts that go through the
  // controller need it.
  Gameplay_Script_Handler* game = nullptr;
  std::vector<std::string> loaded_scenes;

  GameplayScene() {
    engine.set_prefs(prefs.get());
    engine.scenes().set_build_list({{"Consent", ""}, {"Main_Menu", ""}, {"Level1", ""}});
    // A scene load adds its name to loaded_scenes and builds nothing. The lambda holds this, so
    // the fixture has to stay at its address while the engine can load scenes.
    engine.scenes().set_builder([this](Engine&, const SceneEntry& s) { loaded_scenes.push_back(s.name); });
  }

  void set(const char* key, std::int32_t v) { prefs->set_int(key, v); }
  std::int32_t get(const char* key, std::int32_t def = 0) { return prefs->get_int(key, def); }

  // Throws with the path in the message, so a misspelt path fails by name instead of through a
  // null pointer.
  SceneObject& find(const std::string& path) {
    SceneObject* o = engine.find(path);
    if (!o) throw std::runtime_error("fixture has no " + path);
    return *o;
  }
  // True when the object and all its parents are active; a child switched on inside a closed
  // dialog gives false.
  bool active(const std::string& path) { return find(path).active_in_hierarchy(); }
  // Goes by child position, not by name. The Level0 placeholder takes position 0, so level(4) is
  // Level4 and level(10) is the first race level. The index is not checked here.
  SceneObject& level(int n) { return *find("Levels").child(static_cast<std::size_t>(n)); }
  LevelViewModel_Handler& view_model(int n) { return *level(n).get_component<LevelViewModel_Handler>(); }
  // Goes through the link set in wire(), so it works after build() and not while the levels are
  // still being made.
  VehicleController& opponent(int n) { return *view_model(n).opponentPlayer->get_component<VehicleController>(); }
  VehicleController& player() { return *game->Player->get_component<VehicleController>(); }
  TimeScript& timer() { return *game->level_timer(); }
  float seconds_per_frame() const { return static_cast<float>(engine.settings().frame_time); }
  /// Runs frames until `s` seconds of unscaled time have passed.
  void run_seconds(double s) { engine.run_frames(static_cast<std::uint64_t>(s * 60.0 + 0.5)); }

  /// Builds the scene; the controller's start-up runs when the build closes.
  void build() {
    // Holds back start-up until the end of this function. Without it the controller could start
    // before wire() has filled in its references.
    Engine::BuildScope scope(engine);
    if (with_sound_manager) build_sound_manager();
    build_assets();
    build_levels();
    build_vehicles();
    build_canvas();
    SceneObject& traffic = engine.create_object("Traffic");
    traffic.add_component<TrafficSpawner>();
    SceneObject& gm = engine.create_object("GameManager");
    // Added after the other groups; wire() then looks up their objects, and find() would throw on
    // one not yet made.
    game = &gm.add_component<Gameplay_Script_Handler>();
    wire();
  }

  /// Also build a sound manager like the real one (five children, the
  /// channels on 0, 2, 3 and 4), with a clip for every sound it plays here.
  bool with_sound_manager = false;

 private:
  // Creates an object with one component. The parent is looked up by path and has to exist
  // already, and an empty path makes a top-level object. The active state is set before the
  // component goes on.
  template <class T>
  T& add(const std::string& name, const std::string& parent_path = "", bool active = true) {
    SceneObject& o = engine.create_object(name, parent_path.empty() ? nullptr : &find(parent_path));
    o.set_active(active);
    return o.add_component<T>();
  }
  SceneObject& obj(const std::string& name, const std::string& parent_path = "", bool active = true) {
    SceneObject& o = engine.create_object(name, parent_path.empty() ? nullptr : &find(parent_path));
    o.set_active(active);
    return o;
  }

  void build_sound_manager() {
    SceneObject& o = obj("SoundManager");
    // The channels are made first so that they take child positions 0 to 4; Clips comes after them
    // at position 5. Making Clips earlier would shift the channels.
    for (int i = 0; i < 5; ++i) add<AudioSource>("Channel" + std::to_string(i), "SoundManager");
    obj("Clips", "SoundManager", false);
    auto& sm = o.add_component<SoundManager_Script>();
    // Each clip gets its own object under the inactive Clips, and the manager refers to the
    // component on it.
    auto clip = [&](const char* name) { return Ref<AudioClip>(&add<AudioClip>(name, "SoundManager/Clips")); };
    sm.gpSound_2 = clip("gpSound_2");
    sm.buttonClick = clip("buttonClick");
    sm.levelFail = clip("levelFail");
    sm.levelComplete = clip("levelComplete");
    sm.countdown = clip("countdown");
    sm.cashCollectSound = clip("cashCollect");
    sm.startRace = clip("startRace");
  }

  void build_assets() {
    // Materials are components here and need an object to sit on; this inactive parent keeps them
    // out of the running scene.
    obj("Assets", "", false);
    const char* envs[3] = {"Forest", "Desert", "Snow"};
    for (int i = 0; i < 3; ++i) {
      Material& sky = add<Material>(std::string(envs[i]) + "Sky", "Assets");
      // Red is 0, 0.1 and 0.2 for forest, desert and snow, so a test can tell the three skies
      // apart by colour.
      sky.color = Color{0.1f * static_cast<float>(i), 0.5f, 0.9f, 1};
    }
    obj("Environment");
    // All three suns start switched off, so one that is on later was switched on by the code under
    // test.
    for (auto* e : envs) add<Light>(std::string(e) + "Sun", "Environment", false);
  }

  void build_levels() {
    obj("Levels", "", false);
    obj("Level0", "Levels", false);  // no level: the numbering starts at 1
    // Runs from 1 to 11: nine career levels and then the two race levels, all with the same set of
    // children.
    for (int n = 1; n <= kCareerLevels + 2; ++n) {
      std::string name = "Level" + std::to_string(n);
      std::string p = "Levels/" + name;
      obj(name, "Levels", false);
      auto& spawn = obj("SpawnPos", p);
      // The level number goes into x, so a spawn shows which level it came from: level 7 puts the
      // player at x = 7 and the opponent at x = 10. The 30 degree turn makes a rotation that was
      // not copied visible.
      spawn.transform.local_position = {static_cast<float>(n), 0, 5};
      spawn.transform.set_local_euler_degrees({0, 30, 0});
      obj("SpawnPosOpponent", p).transform.local_position = {static_cast<float>(n) + 3, 0, 5};
      auto& opp = obj("Opponent", p, false);
      opp.tag = "Enemy";
      auto& ov = opp.add_component<VehicleController>();
      // Easily recognised figures, so a test can see whether the opponent's own tuning was kept or
      // replaced.
      ov.top_speed = 111;
      ov.engine_torque = 1111;
      ov.ai_controlled = true;
      opp.add_component<RigidBody>();
      obj("OpponentHealth", p, false);
      obj("Path", p, false);
      obj("Trees", p);
      for (auto* t : {"Forest", "Desert", "Snow"}) obj(t, p + "/Trees", false);
      // The camera component is on DriveCam and the lens two levels below it, so code that holds
      // one has to walk the hierarchy to reach the other.
      add<VehicleCamera>("DriveCam", p, false);
      obj("Rig", p + "/DriveCam");
      add<Camera>("Lens", p + "/DriveCam/Rig");
    }
  }

  void build_vehicles() {
    obj("Vehicles");
    for (int i = 0; i < 2; ++i) {
      // Both vehicles start inactive and carry the Player tag, so the active one shows which was
      // chosen.
      auto& v = obj("Vehicle" + std::to_string(i), "Vehicles", false);
      v.tag = "Player";
      v.add_component<VehicleController>();
      v.add_component<RigidBody>();
    }
  }

  // Parents are made before their children because add() and obj() look the parent up by path. The
  // active flags are the state before the controller starts, so changing one changes what a test
  // can conclude from it.
  void build_canvas() {
    obj("Canvas");
    obj("Loading", "Canvas", false);
    obj("CountDown", "Canvas", false);
    // Counts down so that the child order is 3, 2, 1, the order in which a countdown shows them.
    for (int i = 3; i >= 1; --i) obj(std::to_string(i), "Canvas/CountDown", false);
    obj("EngineButton", "Canvas", false);
    for (auto* g : {"Group1", "Group2", "Group3"}) obj(g, "Canvas");
    obj("TimeBar", "Canvas", false);
    add<Text>("TimerText", "Canvas/TimeBar").text = "0";
    // Put on the same object as the text, so the timer and its label share one object.
    find("Canvas/TimeBar/TimerText").add_component<TimeScript>();
    obj("RaceProgress", "Canvas");
    add<Image>("PlayerFill", "Canvas/RaceProgress");
    add<Image>("EnemyFill", "Canvas/RaceProgress");
    obj("HealthPanel", "Canvas");
    add<Image>("HealthFill", "Canvas/HealthPanel");
    obj("ObjectiveDialog", "Canvas", false);
    add<Text>("Text", "Canvas/ObjectiveDialog");
    obj("DriveControls", "Canvas", false);
    add<DriveControls>("DriveCanvas", "Canvas");
    obj("ArrowButton", "Canvas", false);
    // Of the three scheme buttons this one starts active, which fits a level that begins with the
    // arrows and offers tilt next.
    obj("TiltButton", "Canvas");
    obj("SteeringButton", "Canvas", false);
    obj("Primary", "Canvas");
    obj("LevelComplete", "Canvas", false);
    add<starFxController>("Stars", "Canvas/LevelComplete");
    // Made inactive, so a star that is on was revealed. wire() looks them up by these names and
    // adds them in the same order.
    for (int i = 0; i < 3; ++i) obj("Star" + std::to_string(i), "Canvas/LevelComplete/Stars", false);
    add<Text>("XpText", "Canvas/LevelComplete");
    obj("RankFirst", "Canvas/LevelComplete", false);
    obj("RankSecond", "Canvas/LevelComplete", false);
    obj("DoubleXp", "Canvas/LevelComplete", false);
    obj("LevelFail", "Canvas", false);
    for (auto* r : {"HitReason", "TimeoverReason", "SecondReason"}) obj(r, "Canvas/LevelFail", false);
    obj("RateUs", "Canvas", false);
    obj("PauseDialog", "Canvas", false);
    obj("TimeoverOffer", "Canvas", false);
  }

  // Fills in by hand the references a scene file would otherwise supply. Every path has to have
  // been created by the builders above, or find() throws and build() ends early.
  void wire() {
    Gameplay_Script_Handler& g = *game;
    g.totalLevels_Parent = &find("Levels");
    // Entry 0 belongs to level 1: it gets 40 s, and level 9 in entry 8 gets 120 s. The race levels
    // 10 and 11 have no entry.
    for (int n = 1; n <= kCareerLevels; ++n) g.timeAllow.push_back(30 + 10 * n);
    for (int i = 0; i < 2; ++i) g.VehicleNo.emplace_back(&find("Vehicles/Vehicle" + std::to_string(i)));
    g.trafficSpawner = find("Traffic").get_component<TrafficSpawner>();
    g.loadingScreenObject = &find("Canvas/Loading");
    g.countDown = &find("Canvas/CountDown");
    g.engineButton = &find("Canvas/EngineButton");
    g.gp_1 = &find("Canvas/Group1");
    g.gp_2 = &find("Canvas/Group2");
    g.gp_3 = &find("Canvas/Group3");
    g.timeBar = &find("Canvas/TimeBar");
    g.player_DistanceFiller = find("Canvas/RaceProgress/PlayerFill").get_component<Image>();
    g.enemy_DistanceFiller = find("Canvas/RaceProgress/EnemyFill").get_component<Image>();
    g.healthFiller = find("Canvas/HealthPanel/HealthFill").get_component<Image>();
    g.objective_dailoug = &find("Canvas/ObjectiveDialog");
    g.objectives = find("Canvas/ObjectiveDialog/Text").get_component<Text>();
    g.driveControls = &find("Canvas/DriveControls");
    g.DriveCanvas = &find("Canvas/DriveCanvas");
    g.arrowButton = &find("Canvas/ArrowButton");
    g.tiltButton = &find("Canvas/TiltButton");
    g.steeringButton = &find("Canvas/SteeringButton");
    g.forestSkybox = find("Assets/ForestSky").get_component<Material>();
    g.desertSkybox = find("Assets/DesertSky").get_component<Material>();
    g.snowSkybox = find("Assets/SnowSky").get_component<Material>();
    g.forestlight = find("Environment/ForestSun").get_component<Light>();
    g.desertlight = find("Environment/DesertSun").get_component<Light>();
    g.snowlight = find("Environment/SnowSun").get_component<Light>();
    g.fogcolor_forest = {0.2f, 0.4f, 0.2f, 1};
    g.fogcolor_desert = {0.8f, 0.7f, 0.5f, 1};
    g.fogcolor_snow = {0.9f, 0.9f, 1.0f, 1};
    g.stars = find("Canvas/LevelComplete/Stars").get_component<starFxController>();
    g.Xptext = find("Canvas/LevelComplete/XpText").get_component<Text>();
    g.level_fail = &find("Canvas/LevelFail");
    g.hitReason = &find("Canvas/LevelFail/HitReason");
    g.timeoverReason = &find("Canvas/LevelFail/TimeoverReason");
    g.secondReason = &find("Canvas/LevelFail/SecondReason");
    g.level_complete_canvas = &find("Canvas/LevelComplete");
    g.primary_Canvas = &find("Canvas/Primary");
    g.rank_first_image = &find("Canvas/LevelComplete/RankFirst");
    g.rank_second_image = &find("Canvas/LevelComplete/RankSecond");
    g.rate_us_dialoug = &find("Canvas/RateUs");
    g.watchVideo_reward_doublexp = &find("Canvas/LevelComplete/DoubleXp");
    g.pause_dailoug = &find("Canvas/PauseDialog");
    g.RewardedVideoDialogue_timeover = &find("Canvas/TimeoverOffer");

    auto* stars = g.stars.get();
    // The order of this list is the order of the reveal, Star0 first.
    for (int i = 0; i < 3; ++i) stars->starFX.emplace_back(&find("Canvas/LevelComplete/Stars/Star" + std::to_string(i)));
    stars->delay = 0.5f;
    // The controls start out tied to the camera of level 1.
    find("Canvas/DriveCanvas").get_component<DriveControls>()->camera =
        find("Levels/Level1/DriveCam").get_component<VehicleCamera>();

    for (int n = 1; n <= kCareerLevels + 2; ++n) {
      std::string p = "Levels/Level" + std::to_string(n);
      auto& vm = find(p).add_component<LevelViewModel_Handler>();
      vm.objectiveText = "Objective of level " + std::to_string(n);
      vm.secObjective = {"First extra of level " + std::to_string(n), "Second extra"};
      // True for level 2 alone, so the other levels start without a cut scene.
      vm.containsCutScene = n == kCutSceneLevel;
      vm.driveCam = &find(p + "/DriveCam");
      vm.spawnPos = &find(p + "/SpawnPos");
      vm.spawnPos_opponent = &find(p + "/SpawnPosOpponent");
      vm.opponentPlayer = &find(p + "/Opponent");
      vm.opponentPlayer_health = &find(p + "/OpponentHealth");
      vm.path = &find(p + "/Path");
      // Order matters: forest, desert, snow, the same as for the skies and the suns.
      for (auto* t : {"Forest", "Desert", "Snow"}) vm.trees.emplace_back(&find(p + "/Trees/" + t));
    }
  }
};

}  // namespace nl::test
