// A whole career level autoplayed headless, as `nitrolane --headless
// --autoplay career --level 1` plays it: from the consent screen through the
// menus, the level load, the countdown, the drive against the rival and the
// traffic, to the completion dialog and Next. Prints game seconds per wall
// second and the frame cost split into the physics world step and everything
// else (menus, scene loads and the game's code included).
#include <fmt/format.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/autopilot.hpp"
#include "app/session.hpp"
#include "platform/engine/log.hpp"

namespace fs = std::filesystem;

/// Usage: level_drive_bench [CONTENT_DIR [RUNS]]   (default: data, from the source root; 5 runs)
int main(int argc, char** argv) {
  nl::log::set_stderr_level(nl::LogLevel::Error);
  const fs::path content = argc > 1 ? argv[1] : "data";
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const fs::path scratch = fs::temp_directory_path() / fmt::format("nl-level-bench-{}", ::getpid());
  double game = 0, wall = 0, physics = 0;
  std::uint64_t frames = 0, steps = 0;
  int completed = 0;
  std::uint64_t digest = 0;
  for (int run = 0; run < runs; ++run) {
    nl::app::RunOptions o;
    o.headless = true;
    o.autoplay = nl::app::AutoplayMode::Career;
    o.level = 1;
    o.content = content;
    o.seed = 1000u + static_cast<std::uint32_t>(run);
    o.data_dir = scratch / std::to_string(run);  // a fresh player every run
    auto session = nl::app::open_session(o);
    std::ostringstream out, err;
    const auto t0 = std::chrono::steady_clock::now();
    const int status = nl::app::run_autoplay(*session, o, out, err);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (status != 0) {
      std::fprintf(stderr, "level_drive_bench: run %d ended %d: %s%s", run, status, out.str().c_str(),
                   err.str().c_str());
      return 1;
    }
    if (out.str().find("\"result\":\"complete\"") != std::string::npos) ++completed;
    game += session->engine->time().game_time();
    frames += session->engine->time().frame();
    physics += session->physics->step_wall_seconds();
    steps += session->physics->steps();
    digest = digest * 31 + session->physics->motion_digest();
  }
  std::error_code ec;
  fs::remove_all(scratch, ec);
  std::printf("career level 1 autoplayed, %d runs (%d completed): %.1f game s in %.3f wall s = %.0fx real time\n",
              runs, completed, game, wall, game / wall);
  std::printf("per frame (%llu frames, %llu world steps): physics world step %.1f us, everything else %.1f us\n",
              static_cast<unsigned long long>(frames), static_cast<unsigned long long>(steps),
              physics / frames * 1e6, (wall - physics) / frames * 1e6);
  // The same seeds on the same content give the same digest: a change that
  // keeps it moved nothing.
  std::printf("motion digest %016llx\n", static_cast<unsigned long long>(digest));
  return 0;
}
