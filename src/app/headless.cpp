/*
 * Runs a session without a window, frame after frame, until the engine asks to quit or a limit on
 * frames or game time is reached.
 */
#include <iostream>

#include "app/app.hpp"
#include "app/autopilot.hpp"
#include "app/session.hpp"
#include "platform/engine/log.hpp"

namespace nl::app {

int run_headless(Session& s, const RunOptions& o) {
  if (o.autoplay) return run_autoplay(s, o, std::cout, std::cerr);
  load_first_scene(s);
  Engine& e = *s.engine;
  std::uint64_t n = 0;
  while (!e.quit_requested()) {
    // Both limits are tested before the frame, so 0 frames runs none.
    if (o.frames && n >= *o.frames) break;
    if (o.max_game_seconds && e.time().game_time() >= *o.max_game_seconds) break;
    e.run_frame();
    ++n;
  }
  log::infof("headless run ended after {} frames, {:.3f} game seconds", n, e.time().game_time());
  return 0;
}

}  // namespace nl::app
