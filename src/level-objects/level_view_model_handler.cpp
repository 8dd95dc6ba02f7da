/*
 * Creation shows the scenery variant of the stored season; start then runs BusActive, which places
 * both vehicles, tunes the opponent from the stored mode and difficulty, and fits camera, damage
 * and view distance to the device. The player's vehicle comes from the gameplay controller, so
 * that controller must hold its Player before start. References left empty are skipped, and a
 * missing player or spawn point is logged.
 */
#include "level-objects/level_view_model_handler.hpp"

#include "level-play/gameplay_script_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/render/scene_settings.hpp"
#include "platform/scene_data/reflect.hpp"
#include "platform/vehicle/vehicle.hpp"
#include "platform/vehicle/vehicle_camera.hpp"
#include "saved-state/game_constant.hpp"

namespace {

// The two vehicle values that BusActive overwrites on the opponent.
struct OpponentTuning {
  float top_speed;
  float engine_torque;
};
constexpr OpponentTuning kRaceOpponent{170, 3500};
// Career opponents by difficulty: easy, normal, expert.
constexpr OpponentTuning kCareerOpponent[3] = {{150, 3200}, {200, 3500}, {240, 4000}};
constexpr double kCutSceneSeconds = 4.0;

// Copies world values, so the spot may hang under a different parent. Without a spot the object
// stays where it is.
void place_at(nl::SceneObject& o, const nl::Ref<nl::SceneObject>& spot) {
  if (!spot) {
    nl::log::warnf("LevelViewModel_Handler: no spawn point for {}", o.path());
    return;
  }
  o.set_world_position(spot->world_position());
  o.set_world_rotation(spot->world_rotation());
}

void set_active(const nl::Ref<nl::SceneObject>& o, bool active) {
  if (o) o->set_active(active);
}

nl::VehicleController* vehicle_of(nl::SceneObject* o) {
  return o ? o->get_component<nl::VehicleController>() : nullptr;
}

}  // namespace

void LevelViewModel_Handler::on_create() {
  // A season that was never saved reads as 0, the first variant. This only switches a variant on;
  // the others keep the state the scene gave them. With two variants, season 2 passes the limit of
  // 3 but fails the size test, so nothing is switched on.
  std::int32_t season = engine().prefs().get_int(GameConstant::Season, 0);
  if (season >= 0 && static_cast<std::size_t>(season) < trees.size() && season < 3)
    set_active(trees[static_cast<std::size_t>(season)], true);
}

void LevelViewModel_Handler::on_start() { BusActive(); }

// Also registered as an operation, so it can run again: each run puts both vehicles back on their
// spawn points and takes control from the opponent once more.
void LevelViewModel_Handler::BusActive() {
  Gameplay_Script_Handler* game = Gameplay_Script_Handler::gsh.get();
  nl::SceneObject* player = game ? game->Player.get() : nullptr;
  if (player) {
    player->set_active(true);
    place_at(*player, spawnPos);
  } else {
    nl::log::warn("LevelViewModel_Handler: no player's vehicle to place");
  }

  nl::Prefs& prefs = engine().prefs();
  // Mode 0, which is also the result when nothing was saved, is career; any other value is the
  // race.
  const bool race = prefs.get_int(GameConstant::ModePref, 0) != 0;
  set_active(opponentPlayer, true);
  set_active(path, true);
  nl::VehicleController* opponent = vehicle_of(opponentPlayer.get());
  if (race) {
    if (opponentPlayer) place_at(*opponentPlayer, spawnPos_opponent);
    if (opponent) {
      opponent->top_speed = kRaceOpponent.top_speed;
      opponent->engine_torque = kRaceOpponent.engine_torque;
    }
    set_active(opponentPlayer_health, false);
  } else {
    set_active(opponentPlayer_health, true);
    if (opponentPlayer) place_at(*opponentPlayer, spawnPos_opponent);
    // An unsaved difficulty reads as 0 and gives the easy entry: top speed 150, torque 3200.
    std::int32_t difficulty = prefs.get_int(GameConstant::Deficulti, 0);
    // Any other stored difficulty keeps the scene's tuning.
    if (opponent && difficulty >= 0 && difficulty < 3) {
      opponent->top_speed = kCareerOpponent[difficulty].top_speed;
      opponent->engine_torque = kCareerOpponent[difficulty].engine_torque;
    }
  }

  set_active(driveCam, true);
  // Without a player the target becomes null instead of keeping an earlier vehicle.
  if (auto* camera = driveCam ? driveCam->get_component<nl::VehicleCamera>() : nullptr) camera->target = player;

  // It stands until the countdown or the engine button lets it go.
  if (opponent) opponent->accepts_control = false;

  // The comparison is strict: a device with exactly 3100 MB gets no damage and the 400 view
  // distance.
  const bool high_end = nl::SystemInfo::system_memory_mb() > kHighEndMemoryMb;
  if (auto* v = vehicle_of(player)) v->damage = high_end;
  if (opponent) opponent->damage = high_end;
  // The rendering camera is found by its place in the hierarchy, so reordering the rig's children
  // in the scene would leave its far plane unset.
  nl::SceneObject* rig = driveCam ? driveCam->child(0) : nullptr;
  nl::SceneObject* lens = rig ? rig->child(0) : nullptr;
  if (auto* camera = lens ? lens->get_component<nl::Camera>() : nullptr)
    camera->far_clip_plane = high_end ? kFarClipHighEnd : kFarClipLowEnd;
}

nl::Routine LevelViewModel_Handler::cutSceneInitilized() {
  co_await nl::seconds(kCutSceneSeconds);
  // Looked up after the wait, because the gameplay scene may end within those four seconds and
  // leave gsh empty.
  if (auto* game = Gameplay_Script_Handler::gsh.get()) game->showPrimaryObjectives();
}

NL_REGISTER_TYPE(LevelViewModel_Handler) {
  t.field("objectiveText", &LevelViewModel_Handler::objectiveText)
      .field("secObjective", &LevelViewModel_Handler::secObjective)
      .field("containsCutScene", &LevelViewModel_Handler::containsCutScene)
      .field("driveCam", &LevelViewModel_Handler::driveCam)
      .field("spawnPos", &LevelViewModel_Handler::spawnPos)
      .field("spawnPos_opponent", &LevelViewModel_Handler::spawnPos_opponent)
      .field("opponentPlayer", &LevelViewModel_Handler::opponentPlayer)
      .field("opponentPlayer_health", &LevelViewModel_Handler::opponentPlayer_health)
      .field("path", &LevelViewModel_Handler::path)
      .field("trees", &LevelViewModel_Handler::trees)
      .op("BusActive", &LevelViewModel_Handler::BusActive)
      .op("cutSceneInitilized", &LevelViewModel_Handler::cutSceneInitilized);
}
