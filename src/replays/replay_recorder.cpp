/*
 * Builds up a Replay while a level is played and writes it out at the outcome. before_build starts
 * the run, frame_time opens a Frame, after_input fills in its input and pedals, and end_of_frame
 * adds the car's pose and calls finish() once the level has ended. Presses and ad closes arrive
 * through observers between those calls and wait in presses_ and ad_closes_ for the next Frame.
 * While playing_ is set, the hooks serve the playback instead and nothing is recorded.
 */
#include "replays/replay_recorder.hpp"

#include <fmt/format.h>

#include "level-objects/star_fx_controller.hpp"
#include "level-play/gameplay_script_handler.hpp"
#include "platform/ads/ads.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/random.hpp"
#include "platform/render/scene_settings.hpp"
#include "platform/ui/ui.hpp"
#include "platform/vehicle/vehicle.hpp"
#include "replays/replay_in_game.hpp"
#include "replays/replay_setup.hpp"
#include "saved-state/game_constant.hpp"

namespace nl::replays {
std::filesystem::path best_file(const std::filesystem::path& dir, std::int32_t level) {
  return dir / fmt::format("level-{}-best.nlr", level);
}

namespace {
Recorder* g_current = nullptr;
}  // namespace

Recorder* Recorder::current() { return g_current; }

Recorder::Recorder(Options o) : o_(std::move(o)) {
  g_current = this;
  Button::press_observer() = [this](Button& b) {
    // Presses inside a frame come from the input the frame records; those
    // from outside (the autopilot, the console) are the run's input too.
    if (run_ && !b.engine().in_frame()) presses_.push_back(b.object().path());
  };
  ads::player_close_observer() = [this] {
    // The count is one byte, so it stops at 255; one more would wrap it to 0 and lose them all.
    if (run_ && ad_closes_ < 255) ++ad_closes_;
  };
}

Recorder::~Recorder() {
  if (g_current == this) g_current = nullptr;
  // Both observers capture this, so they must not outlive the recorder.
  Button::press_observer() = nullptr;
  ads::player_close_observer() = nullptr;
}

void Recorder::before_build(Engine& e, int index) {
  if (playing_) {
    play_before_build(e, index);
    return;
  }
  // Every build outside playback drops the run in progress, whichever scene is built; this is why
  // a level left or restarted early is never written.
  run_.reset();
  ghost_.reset();
  presses_.clear();
  ad_closes_ = 0;
  const auto level = e.scenes().index_of("Level1");
  if (!level || index != *level) return;
  Replay r;
  r.setup = capture_setup(e);
  r.setup.focus_every_frame = o_.focus_every_frame;
  const std::filesystem::path best = best_file(o_.dir, r.setup.level);
  std::error_code ec;
  // The error_code overload does not throw: a failed look at the disk just means no ghost.
  if (r.setup.mode == "career" && ghosts_on(e.prefs()) && std::filesystem::exists(best, ec)) {
    try {
      ghost_.emplace(read(best));
    } catch (const ReplayError& err) {
      log::warnf("ghost: the best run of level {} is not shown: {}", r.setup.level, err.what());
    }
  }
  run_ = std::move(r);
  start_frame_ = e.time().frame();
  start_time_ = e.time().game_time();
  xp_before_ = e.prefs().get_int("XP", 0);
  progress_ = {};
}

void Recorder::frame_time(Engine& e, double& dt, bool& held) {
  if (playing_) {
    play_frame_time(e, dt, held);
    return;
  }
  if (!run_) return;
  Frame f;
  f.dt = dt;
  f.held = held;
  // What was pressed since the last frame began belongs to the frame starting now, and playback
  // presses it again in that frame's feed_input.
  f.presses = std::move(presses_);
  presses_.clear();
  f.ad_closes = ad_closes_;
  ad_closes_ = 0;
  run_->frames.push_back(std::move(f));
}

void Recorder::after_input(Engine& e) {
  // A run can have no frames yet if its level was built after this frame's frame_time, and back()
  // on an empty vector is undefined.
  if (playing_ || !run_ || run_->frames.empty()) return;
  Frame& f = run_->frames.back();
  f.input = e.input().state();
  if (o_.ui_sizes) o_.ui_sizes(f.pointer_screen, f.focus_screen);
  if (Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get())
    if (VehicleController* v = g->player_vehicle()) {
      f.has_pedals = true;
      f.pedals[0] = v->throttle_input;
      f.pedals[1] = v->brake_input;
      f.pedals[2] = v->steer_input;
      f.pedals[3] = v->handbrake_input;
      f.pedals[4] = v->boost_input;
    }
}

void Recorder::end_of_frame(Engine& e) {
  if (playing_) {
    play_end_of_frame(e);
    return;
  }
  // Acted on here rather than in play_last(), so the store and the scene are not swapped in the
  // middle of a frame.
  if (playback_asked_) {
    playback_asked_ = false;
    start_playback(e);
    return;
  }
  const double seconds = e.time().game_time() - start_time_;
  if (ghost_) ghost_->update(e, seconds);
  if (!run_ || run_->frames.empty()) return;
  Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get();
  if (!g) return;
  Frame& f = run_->frames.back();
  if (VehicleController* v = g->player_vehicle()) {
    f.has_pose = true;
    f.game_seconds = seconds;
    f.position = v->object().world_position();
    f.rotation = v->object().world_rotation();
    if (progress_.empty()) progress_ = LevelProgress::of(*g);
    // Remembers how many splits there were, so the ghost hears only of new ones: going from 3 to 5
    // in one frame passes on indices 3 and 4.
    const std::size_t reached = run_->splits.size();
    note_splits(run_->splits, progress_.fraction(f.position), seconds);
    if (ghost_)
      for (std::size_t i = reached; i < run_->splits.size(); ++i) ghost_->split(e, i, seconds);
  }
  // Must stay last: finish() moves the run out, and f would dangle after it.
  if (g->level_complete_or_fail_event) finish(e);
}

void Recorder::finish(Engine& e) {
  Replay r = std::move(*run_);
  // Emptied before anything is written, so the outcome is handled once even if the write fails and
  // the level stays on screen.
  run_.reset();
  Gameplay_Script_Handler& g = *Gameplay_Script_Handler::gsh.get();
  r.summary = summarize(e, g, r.frames.size(), e.time().game_time() - start_time_, xp_before_);
  try {
    const std::string bytes = encode(r);
    write_encoded(o_.dir / "last.nlr", bytes);
    // Set only after the write returns, since start_playback reads whatever file this names.
    last_written_ = o_.dir / "last.nlr";
    log::infof("replay kept in {}: {}", last_written_->string(), r.summary.line());
    if (r.summary.mode == "career" && r.summary.result == "complete") {
      const std::filesystem::path best = best_file(o_.dir, r.summary.level);
      bool faster = true;
      try {
        // Strictly less, so a tie keeps the older best: with 61.5 seconds kept, 61.5 changes
        // nothing and 61.4 replaces it.
        faster = r.summary.game_seconds < read(best).summary.game_seconds;
      } catch (const ReplayError&) {
        // No best yet, or one this game can no longer play: this run is the best.
      }
      if (faster) {
        write_encoded(best, bytes);
        log::infof("the best run of level {} is now the one in {}", r.summary.level, best.string());
      }
    }
  } catch (const ReplayError& err) {
    log::errorf("the run's replay was not kept: {}", err.what());
  } catch (const std::filesystem::filesystem_error& err) {
    log::errorf("the run's replay was not kept: {}", err.what());
  }
}

}  // namespace nl::replays
