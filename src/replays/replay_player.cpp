/*
 * Plays a recorded level through the engine's frame hooks. begin() loads the menu, the end of a
 * menu frame asks for the level, and before_build puts the recorded set-up in place as the level
 * is built. From then on next_ is the index of the frame being played: frame_time and feed_input
 * read it, end_of_frame moves it on. The run ends with a summary in played_ or, through stop(), a
 * reason in drift_.
 */
#include "replays/replay_player.hpp"

#include <fmt/format.h>

#include "level-play/gameplay_script_handler.hpp"
#include "platform/ads/ads.hpp"
#include "platform/engine/log.hpp"
#include "platform/render/ui_focus.hpp"
#include "platform/ui/ui.hpp"
#include "platform/vehicle/vehicle.hpp"
#include "replays/replay_setup.hpp"

namespace nl::replays {

Player::Player(const Replay& r, MemoryPrefs& prefs) : r_(r), prefs_(prefs) {}

void Player::begin(Engine& e) {
  prefs_.replace_all(r_.setup.prefs);
  ads::NetworkSettings network = ads::settings();
  network.auto_close = r_.setup.ads_auto_close;
  // The recorded frames decide when a load has waited long enough, not a worker's clock.
  network.use_worker_thread = false;
  ads::configure(network);
  e.scenes().load("Main_Menu");
}

void Player::stop(std::string why) {
  finished_ = true;
  drift_ = std::move(why);
  log::errorf("replay: {}", drift_);
}

void Player::before_build(Engine& e, int index) {
  const auto level = e.scenes().index_of("Level1");
  if (!level_asked_) {
    menu_built_ = e.scenes().index_of("Main_Menu") == index;
    return;
  }
  if (!level || index != *level) {
    if (started_ && !finished_) stop(fmt::format("the run left the level before its end (frame {})", next_));
    return;
  }
  if (started_) {
    if (!finished_) stop(fmt::format("the level was built again at frame {}", next_));
    return;
  }
  // A full-screen ad the menu put up on the way here was not in the run.
  if (!ads::fullscreen().empty()) ads::close_fullscreen();
  apply_setup(e, r_.setup, prefs_);
  started_ = true;
  // Read at the build, as the recorder does, so both summaries count their game seconds from the
  // same point.
  start_time_ = e.time().game_time();
  xp_before_ = e.prefs().get_int("XP", 0);
}

void Player::frame_time(Engine&, double& dt, bool& held) {
  if (finished_) return;  // the outcome stays on screen on the clock
  if (!started_ || next_ >= r_.frames.size()) {
    dt = r_.setup.frame_time;
    held = false;
    return;
  }
  dt = r_.frames[next_].dt;
  held = r_.frames[next_].held;
}

void Player::feed_input(Engine& e, Input& in) {
  if (!started_ || finished_ || next_ >= r_.frames.size()) {
    in.set_state({});
    return;
  }
  const Frame& f = r_.frames[next_];
  in.set_state(f.input);
  for (const std::string& path : f.presses) {
    SceneObject* o = e.find(path);
    Button* b = o ? o->get_component<Button>() : nullptr;
    if (b) b->press();
    else log::warnf("replay: frame {} presses {}, which is not there", next_, path);
  }
  for (int i = 0; i < f.ad_closes; ++i) ads::close_fullscreen();
  pointer_.update(e, f.pointer_screen);
  UiFocus& focus = ui_focus();
  focus.observe(e);
  // Looks at the state set above, so it must come after set_state; the focus is then updated under
  // the rule the run used.
  if (r_.setup.focus_every_frame || focus_input_this_frame(in)) focus.update(e, f.focus_screen);
  // Comes last, so the recorded pedals replace whatever the input and presses above put there.
  if (f.has_pedals)
    if (Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get())
      if (VehicleController* v = g->player_vehicle()) {
        v->throttle_input = f.pedals[0];
        v->brake_input = f.pedals[1];
        v->steer_input = f.pedals[2];
        v->handbrake_input = f.pedals[3];
        v->boost_input = f.pedals[4];
      }
}

void Player::end_of_frame(Engine& e) {
  if (menu_built_ && !level_asked_) {
    e.scenes().load("Level1");
    level_asked_ = true;
    return;
  }
  if (!started_ || finished_) return;
  // Moved on before the outcome is checked, so next_ is a count by then: a level ending on the
  // frame at index 2 is summed up with 3 frames, matching the recorder's frames.size().
  ++next_;
  Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get();
  if (g && g->level_complete_or_fail_event) {
    finished_ = true;
    played_ = summarize(e, *g, next_, e.time().game_time() - start_time_, xp_before_);
    return;
  }
  // Checked after the outcome, so a level ending on its last recorded frame counts as played, not
  // as drifted.
  if (next_ >= r_.frames.size()) stop(fmt::format("the level had not ended when its {} recorded frames ran out", next_));
}

}  // namespace nl::replays
