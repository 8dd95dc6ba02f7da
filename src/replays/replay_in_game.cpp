// The completion and fail dialogs' replay button: the run just finished plays
// back in the running game. The game's store is set aside for a store in
// memory holding what the level found, so nothing the replay does is saved;
// the viewer's Escape ends it early, C cycles the cameras. Afterwards the
// store, the ad network's settings and the menus' choices are put back and
// the menu opens, as the Home button would.
#include <fmt/format.h>

#include "platform/ads/ads.hpp"
#include "platform/audio/audio.hpp"
#include "platform/engine/log.hpp"
#include "platform/render/scene_settings.hpp"
#include "platform/scene_data/reflect.hpp"
#include "platform/vehicle/vehicle_camera.hpp"
#include "replays/replay_in_game.hpp"
#include "saved-state/game_constant.hpp"

namespace nl::replays {
namespace {
// The outcome stays on screen this long (real seconds) before the menu comes back.
constexpr double kHoldAtEnd = 3;
}  // namespace

void Recorder::play_last() { playback_asked_ = true; }

Input* Recorder::viewer_input() { return playing_ ? playing_->player.viewer_input() : nullptr; }

void Recorder::feed_input(Engine& e, Input& game_input) {
  if (playing_) playing_->player.feed_input(e, game_input);
}

void Recorder::start_playback(Engine& e) {
  if (!last_written_) {
    log::warn("replay button: no run of this session has been kept yet");
    return;
  }
  auto p = std::make_unique<Playing>();
  try {
    p->replay = read(*last_written_);
  } catch (const ReplayError& err) {
    log::errorf("replay button: cannot play {}: {}", last_written_->string(), err.what());
    return;
  }
  p->game_prefs = &e.prefs();
  p->network = ads::settings();
  p->bindings = DriveBindings::current();
  p->vehicle_no = GameConstant::vehicle_no;
  p->area = GameConstant::area;
  p->is_home_screen = GameConstant::isHomeScreen;
  p->is_mode_screen = GameConstant::isModeScreen;
  p->memory_mb = SystemInfo::system_memory_mb();
  run_.reset();
  playing_ = std::move(p);
  e.set_prefs(&playing_->prefs);
  playing_->player.begin(e);
  log::infof("replay button: playing {} ({})", last_written_->string(), playing_->replay.summary.line());
}

void Recorder::play_frame_time(Engine& e, double& dt, bool& held) { playing_->player.frame_time(e, dt, held); }

void Recorder::play_before_build(Engine& e, int index) { playing_->player.before_build(e, index); }

void Recorder::play_end_of_frame(Engine& e) {
  Playing& p = *playing_;
  p.player.end_of_frame(e);
  const Input& viewer = *p.player.viewer_input();
  if (!p.chased && p.player.frames_played() > 0)
    if (VehicleCamera* cam = e.find_first<VehicleCamera>()) {
      cam->set_mode(VehicleCamera::Chase);
      p.chased = true;
    }
  if (viewer.key_down(Key::C))
    if (VehicleCamera* cam = e.find_first<VehicleCamera>()) {
      if (cam->mode == VehicleCamera::Top)
        cam->set_cinematic();
      else
        cam->next_mode();
    }
  if (p.player.finished()) p.ended_for += e.time().unscaled_delta();
  if (viewer.key_down(Key::Back) || p.ended_for >= kHoldAtEnd) end_playback(e);
}

void Recorder::end_playback(Engine& e) {
  Playing& p = *playing_;
  if (const auto& played = p.player.played()) {
    if (*played == p.replay.summary)
      log::infof("replay button: played as recorded: {}", played->line());
    else
      log::errorf("replay button: the run did not play as recorded: played {}", played->line());
  } else if (p.player.finished()) {
    log::errorf("replay button: the run did not play as recorded: {}", p.player.drift());
  } else {
    log::infof("replay button: left at frame {} of {}", p.player.frames_played(), p.player.frame_count());
  }
  e.set_prefs(p.game_prefs);
  ads::configure(p.network);
  DriveBindings::set_current(p.bindings);
  if (!ads::fullscreen().empty()) ads::close_fullscreen();
  GameConstant::vehicle_no = p.vehicle_no;
  GameConstant::area = p.area;
  GameConstant::isHomeScreen = true;
  GameConstant::isModeScreen = false;
  SystemInfo::override_memory_mb(p.memory_mb);
  e.time().set_scale(1);
  AudioListener::set_volume(1);  // a pause in the run may have left it silent
  playing_.reset();
  e.scenes().load("Main_Menu");
}

/// The replay button's behaviour, on the button: its operation asks the run's recorder.
class ReplayLauncher : public Behaviour {
 public:
  void play_last_run() {
    if (Recorder* r = Recorder::current())
      r->play_last();
    else
      log::warn("replay button: this run keeps no replays");
  }
};

NL_REGISTER_TYPE(ReplayLauncher) { t.op("play_last_run", &ReplayLauncher::play_last_run); }

}  // namespace nl::replays
