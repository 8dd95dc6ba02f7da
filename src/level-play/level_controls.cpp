// The buttons inside a level and the ways out of it: the back key, pause and
// resume, restart, home, the steering schemes, the camera and reset buttons
// and the cross-promotion links.
#include <string>

#include "audio/sound_manager_script.hpp"
#include "level-play/gameplay_script_handler.hpp"
#include "platform/audio/audio.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/services/services.hpp"
#include "platform/vehicle/drive_controls.hpp"
#include "platform/vehicle/vehicle.hpp"
#include "saved-state/game_constant.hpp"

namespace {

constexpr double kPauseFreezeDelay = 0.5;

void set_active(const nl::Ref<nl::SceneObject>& o, bool active) {
  if (o) o->set_active(active);
}

bool is_shown(const nl::Ref<nl::SceneObject>& o) { return o && o->active_in_hierarchy(); }

/// The sound manager carries over into the next scene only as a top-level object.
void keep_sound_manager() {
  if (auto* sm = SoundManager_Script::_instance.get()) sm->object().set_parent(nullptr);
}

void open_promo_page(int index) {
  std::string page = nl::config_string("promo_pages." + std::to_string(index));
  if (page.empty())
    nl::log::warnf("Gameplay_Script_Handler: no cross-promotion page {} is configured (\"promo_pages\")", index);
  else
    nl::services::open_url(page);
}

}  // namespace

void Gameplay_Script_Handler::after_frame() {
  // Also while paused or behind an outcome dialog.
  if (engine().input().key_down(nl::Key::Back)) pause_game_play();
  // A player who leaves the window finds the level paused, as by the pause
  // button: not a second time, and not once the level has ended.
  if (engine().input().focus_lost() && !level_complete_or_fail_event && !is_shown(pause_dailoug)) pause_game_play();
  if (level_complete_test) {
    level_complete_test = false;
    level_complete_dailoug();
  }
  if (level_fail_test) {
    level_fail_test = false;
    level_fail_dailoug();
  }
}

void Gameplay_Script_Handler::pause_game_play() {
  click();
  if (auto* sm = SoundManager_Script::_instance.get()) sm->gp_Sound_Stop();
  hide_all_game_play_buttons();
  nl::AudioListener::set_volume(0);
  pending_pauses_.push_back(start(delayedTimeScaler_Pause()));
  set_active(pause_dailoug, true);
}

nl::Routine Gameplay_Script_Handler::delayedTimeScaler_Pause() {
  // The level runs on behind the dialog for this half second.
  co_await nl::seconds(kPauseFreezeDelay);
  engine().time().set_scale(kFrozenTimeScale);
}

void Gameplay_Script_Handler::resume_game_play() {
  click();
  if (auto* sm = SoundManager_Script::_instance.get()) sm->gp_Sound_Resume();
  show_all_game_play_buttons();
  // A pause whose freeze is still pending would stop the resumed game half a
  // second later; call it off.
  for (nl::RoutineId id : pending_pauses_) stop(id);
  pending_pauses_.clear();
  engine().time().set_scale(1);
  set_active(pause_dailoug, false);
  nl::AudioListener::set_volume(1);
}

void Gameplay_Script_Handler::restart_game_play() {
  click();
  engine().time().set_scale(1);
  keep_sound_manager();
  engine().scenes().load("Level1");
  nl::AudioListener::set_volume(1);
}

void Gameplay_Script_Handler::home() {
  click();
  GameConstant::isHomeScreen = true;
  GameConstant::isModeScreen = false;
  engine().time().set_scale(1);
  keep_sound_manager();
  engine().scenes().load("Main_Menu");
  nl::AudioListener::set_volume(1);
}

void Gameplay_Script_Handler::ArrowsControlsActive() {
  click();
  if (auto* controls = DriveCanvas ? DriveCanvas->get_component<nl::DriveControls>() : nullptr)
    controls->set_steering_scheme(nl::DriveControls::Arrows);
  set_active(tiltButton, true);
  set_active(arrowButton, false);
  set_active(steeringButton, false);
}

void Gameplay_Script_Handler::TiltControlsActive() {
  click();
  if (auto* controls = DriveCanvas ? DriveCanvas->get_component<nl::DriveControls>() : nullptr)
    controls->set_steering_scheme(nl::DriveControls::Tilt);
  set_active(steeringButton, true);
  set_active(tiltButton, false);
  set_active(arrowButton, false);
}

void Gameplay_Script_Handler::SteeringControlsActive() {
  click();
  if (auto* controls = DriveCanvas ? DriveCanvas->get_component<nl::DriveControls>() : nullptr)
    controls->set_steering_scheme(nl::DriveControls::SteeringWheel);
  set_active(arrowButton, true);
  set_active(steeringButton, false);
  set_active(tiltButton, false);
}

void Gameplay_Script_Handler::ChangeCameraButton() {
  click();
  if (auto* controls = DriveCanvas ? DriveCanvas->get_component<nl::DriveControls>() : nullptr)
    controls->change_camera();
}

void Gameplay_Script_Handler::ResetCarButton() {
  click();
  if (nl::VehicleController* vehicle = player_vehicle()) vehicle->reset();
}

void Gameplay_Script_Handler::promoGame1() {
  click();
  open_promo_page(0);
}

void Gameplay_Script_Handler::promoGame2() {
  click();
  open_promo_page(1);
}

void Gameplay_Script_Handler::promoGame3() {
  click();
  open_promo_page(2);
}
