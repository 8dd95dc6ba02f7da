// scene, frames, seconds, game-seconds: the commands that move the clock.
#include <fmt/format.h>

#include <ostream>

#include "app/console/script.hpp"
#include "app/console/values.hpp"
#include "platform/engine/engine.hpp"

namespace nl::console {
namespace {

// The same tolerance the engine's timed waits use, so `seconds 1` ends on
// the frame where a one-second wait would resume.
constexpr double kEps = 1e-6;

// A token made only of digits is taken as a build index, quoted or not, so a scene whose name is
// all digits can be loaded only by its index. `-1` holds a minus sign and is therefore looked up
// as a name.
void scene(Context& ctx, const Line& line) {
  const Token& t = line.arg(0);
  bool digits = !t.text.empty() && t.text.find_first_not_of("0123456789") == std::string::npos;
  if (digits) {
    ctx.load_scene(static_cast<int>(parse_int32(t, "the build index")));
    return;
  }
  auto index = ctx.engine.scenes().index_of(t.text);
  if (!index) {
    std::string names;
    for (auto& e : ctx.engine.scenes().build_list()) names += (names.empty() ? "" : ", ") + e.name;
    throw ScriptError(fmt::format("no scene \"{}\" in the build list ({})", t.text, names));
  }
  ctx.load_scene(*index);
}

void frames(Context& ctx, const Line& line) { ctx.run_frames(parse_count(line.arg(0), "the frame count")); }

void seconds(Context& ctx, const Line& line) {
  Time& time = ctx.engine.time();
  // The deadline is fixed once, then whole frames run: if each adds 0.25 s, `seconds 0.6` runs
  // three, and `seconds 0` runs none.
  const double until = time.real_time() + parse_seconds(line.arg(0), "the time");
  while (time.real_time() + kEps < until) ctx.engine.run_frame();
}

void game_seconds(Context& ctx, const Line& line) {
  Time& time = ctx.engine.time();
  const double start = time.game_time();
  const double until = start + parse_seconds(line.arg(0), "the time");
  std::uint64_t n = 0;
  while (time.game_time() + kEps < until) {
    // Tested before the frame, so reaching the target on the last allowed frame ends the loop
    // without this message. Returning instead of throwing lets the script go on.
    if (n == ctx.game_seconds_frame_cap) {
      ctx.err << fmt::format("script:{}: game-seconds {}: stopped after {} frames, {} game seconds passed\n", ctx.line,
                             line.arg(0).text, n, time.game_time() - start);
      return;
    }
    ctx.engine.run_frame();
    ++n;
  }
}

}  // namespace

void add_time_commands(CommandTable& t) {
  // The false is needs_scene: otherwise run_line would load build index 0 before the scene asked
  // for.
  t["scene"] = {scene, 1, 1, false};
  t["frames"] = {frames, 1, 1};
  t["seconds"] = {seconds, 1, 1};
  t["game-seconds"] = {game_seconds, 1, 1};
}

}  // namespace nl::console
