// --replay FILE: the file is read and checked whole before anything runs;
// then the level plays back on the recorded set-up, headless at full speed
// (the summary line on stdout) or in the window (replay_window.cpp).
#include <ostream>

#include "app/app.hpp"
#include "app/replay_window.hpp"
#include "app/session.hpp"
#include "platform/engine/log.hpp"
#include "replays/replay_player.hpp"

namespace nl::app {

std::optional<replays::Replay> read_replay(const std::filesystem::path& file, std::ostream& err) {
  try {
    return replays::read(file);
  } catch (const replays::ReplayError& e) {
    err << "nitrolane: cannot play the replay " << file.string() << ": " << e.what() << '\n';
    return std::nullopt;
  }
}

RunOptions replay_options(const RunOptions& o, const replays::Replay& r) {
  RunOptions run = o;
  // The pointer met the UI at the recorded sizes, whatever this window's.
  run.memory_mb = r.setup.memory_mb > 0 ? std::optional<int>(r.setup.memory_mb) : std::nullopt;
  return run;
}

int finish_replay(const replays::Player& player, std::ostream& out, std::ostream& err) {
  const replays::Summary& recorded = player.replay().summary;
  if (!player.played()) {
    err << "nitrolane: the replay did not play as recorded: " << player.drift() << "; recorded " << recorded.line()
        << '\n';
    return 1;
  }
  out << player.played()->line() << '\n';
  out.flush();
  if (!(*player.played() == recorded)) {
    err << "nitrolane: the replay did not play as recorded: recorded " << recorded.line() << '\n';
    return 1;
  }
  return 0;
}

int run_headless_replay(const RunOptions& o, std::ostream& out, std::ostream& err) {
  const std::optional<replays::Replay> r = read_replay(*o.replay, err);
  if (!r) return 2;
  auto session = open_session(replay_options(o, *r));
  Engine& e = *session->engine;
  replays::Player player(*r, *session->replay_prefs);
  e.set_frame_tap(&player);
  player.begin(e);
  // The menu's frame, then the level's; a few spare frames end a run that overruns.
  const std::size_t bound = player.frame_count() + 4;
  for (std::size_t i = 0; i < bound && !player.finished() && !e.quit_requested(); ++i) e.run_frame();
  e.set_frame_tap(nullptr);
  log::infof("replay of {} ended after {} of {} frames", o.replay->string(), player.frames_played(),
             player.frame_count());
  return finish_replay(player, out, err);
}

}  // namespace nl::app
