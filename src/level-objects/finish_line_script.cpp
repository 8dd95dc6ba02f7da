/*
 * Turns a vehicle crossing the finish trigger into the end of the level. on_trigger_enter reads
 * the mode preference and the vehicle's tag, records the order of arrival on the gameplay handler
 * and in once, and for the player starts a routine that waits before opening a dialog. With the
 * preference at 0, an enemy that crossed first makes the player's crossing a failure; otherwise
 * the order just sets rank_first, and the player gets the completion sequence either way.
 */
#include "level-objects/finish_line_script.hpp"

#include "level-play/gameplay_script_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene_data/reflect.hpp"
#include "platform/vehicle/vehicle_camera.hpp"
#include "saved-state/game_constant.hpp"

namespace {
bool race_mode(nl::Engine& e) { return e.prefs().get_int(GameConstant::ModePref, 0) != 0; }
}  // namespace

void FinishLineScript::on_trigger_enter(nl::SceneObject& other) {
  Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get();
  if (!g) return;
  const bool player = other.tag == "Player";
  const bool enemy = other.tag == "Enemy";
  if (race_mode(engine())) {
    if (player) {
      // once latches the first arrival: if an enemy crossed before, rank_first stays false here.
      if (!once) {
        g->rank_first = true;
        once = true;
      }
      // Every entry of the player starts a sequence; the dialog opens once.
      start(LevelCompleteDelay());
    } else if (enemy && !once) {
      g->rank_first = false;
      once = true;
    }
  } else {
    if (player) {
      // Set by an enemy's earlier crossing, in the branch below.
      if (g->beat_player) {
        g->secondposToFail = true;
        start(LevelFailDelay());
      } else {
        start(LevelCompleteDelay());
      }
    } else if (enemy && !once) {
      g->beat_player = true;
      once = true;
    }
  }
}

nl::Routine FinishLineScript::LevelCompleteDelay() {
  nl::Time& time = engine().time();
  if (auto* g = Gameplay_Script_Handler::gsh.get()) g->DriveControlsDeActive();
  if (drivecamera) {
    auto* cam = drivecamera->get_component<nl::VehicleCamera>();
    // The camera component may sit on drivecamera itself or on one of its children.
    if (!cam) cam = drivecamera->get_component_in_children<nl::VehicleCamera>();
    if (cam) cam->set_cinematic();
  }
  co_await nl::seconds(kCinematicDelay);

  time.set_scale(kSlowMotionScale);
  time.set_fixed_step(time.fixed_step() * time.scale());
  co_await nl::seconds(kSlowMotionSeconds);

  // Looked up again after the wait, since the handler may have gone while the routine was
  // suspended.
  if (auto* g = Gameplay_Script_Handler::gsh.get())
    if (nl::RigidBody* body = g->player_body()) body->set_kinematic(true);
  co_await nl::seconds(kFrozenSeconds);

  time.set_scale(1);
  time.set_fixed_step(kNormalFixedStep);
  co_await nl::seconds(kDialogDelay);

  if (auto* g = Gameplay_Script_Handler::gsh.get()) {
    // The mode picks the dialog here, as it picked the branch on entry.
    if (race_mode(engine()))
      g->level_complete_dailoug_Multiple();
    else
      g->level_complete_dailoug();
  }
}

nl::Routine FinishLineScript::LevelFailDelay() {
  co_await nl::seconds(kFailDelay);
  if (auto* g = Gameplay_Script_Handler::gsh.get()) g->level_fail_dailoug();
}

NL_REGISTER_TYPE(FinishLineScript) {
  t.field("drivecamera", &FinishLineScript::drivecamera)
      .field("once", &FinishLineScript::once)
      .op("LevelCompleteDelay", &FinishLineScript::LevelCompleteDelay)
      .op("LevelFailDelay", &FinishLineScript::LevelFailDelay);
}
