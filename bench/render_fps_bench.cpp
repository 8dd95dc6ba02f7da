// The windowed game's frame rate while driving, per quality level: the
// autopilot plays career level 1 (seeded) through the menus as a player
// would, and every frame from the moment the drive controls come up until an
// outcome dialog shows is timed, with traffic, the rival and the roadside
// scenery streaming past. 1280x720, no vsync, Mesa's software GL.
//
//   render_fps_bench [--levels 0,1,2,3,4,5] [--seed N] [--content DIR] [--max-game-seconds S]
//       measures under the offscreen driver, then again under xvfb-run
//   render_fps_bench --here ...
//       measures once, under whatever video driver the environment gives
//
// Per level it prints the presented rate (frames per wall second), the 99th
// percentile and worst frame time, and the CPU time of the game's frame on
// its own thread (engine, physics, the drawing calls and the hand-over of the
// picture; Mesa rasterizes on its own threads), with the rate that alone would
// allow, and the CPU time of every thread of the process per frame, which a
// busy machine moves least. --max-game-seconds ends the run early (timed out
// is fine here: the frames driven until then count).
#include <SDL.h>
#include <epoxy/gl.h>
#include <fmt/format.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "app/autopilot.hpp"
#include "app/session.hpp"
#include "level-play/gameplay_script_handler.hpp"
#include "platform/engine/log.hpp"
#include "platform/render/gl_renderer.hpp"
#include "platform/render/quality_levels.hpp"
#include "platform/render/scene_settings.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

double cpu_seconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

bool shown(const nl::Ref<nl::SceneObject>& o) { return o && o->active_in_hierarchy(); }

/// Draws through the game's renderer and times each frame of the drive; the
/// level's quality is set once its scene is up (the level start sets its own first).
class DriveClock final : public nl::Renderer {
 public:
  DriveClock(nl::GlRenderer& inner, int quality) : inner_(inner), quality_(quality) {}

  void after_input(nl::Engine& e) override { inner_.after_input(e); }

  void render(nl::Engine& e) override {
    const auto now = std::chrono::steady_clock::now();
    const double cpu = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
    const double all = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
    ::Gameplay_Script_Handler* g = ::Gameplay_Script_Handler::gsh.get();
    if (g && !quality_set_) {
      nl::QualitySettings::set_quality_level(quality_, false);
      quality_set_ = true;
    }
    const bool driving = g && shown(g->driveControls) && !shown(g->level_complete_canvas) && !shown(g->level_fail);
    if (driving && was_driving_) {
      wall_ms.push_back(std::chrono::duration<double, std::milli>(now - last_).count());
      cpu_ms.push_back((cpu - last_cpu_) * 1000);
      all_cpu_ms += (all - last_all_) * 1000;
    }
    was_driving_ = driving;
    last_ = now;
    last_cpu_ = cpu;
    last_all_ = all;
    if (driving)
      timed_frame(e);
    else
      draw(e);
  }

  /// A frame of the drive, apart so that a profiler can count only these:
  /// valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*DriveClock::timed_frame*'
  [[gnu::noinline]] void timed_frame(nl::Engine& e) { draw(e); }

  std::vector<double> wall_ms, cpu_ms;
  double all_cpu_ms = 0;

 private:
  void draw(nl::Engine& e) {
    inner_.render(e);
    // The offscreen driver's swap hands nothing on, and the next frame's
    // clear would throw an undrawn frame away: every timed frame is drawn.
    glFlush();
  }

  nl::GlRenderer& inner_;
  int quality_;
  bool quality_set_ = false;
  bool was_driving_ = false;
  std::chrono::steady_clock::time_point last_;
  double last_cpu_ = 0, last_all_ = 0;
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(std::clamp(p * static_cast<double>(v.size() - 1), 0.0, static_cast<double>(v.size() - 1)));
  return v[i];
}

double mean(const std::vector<double>& v) {
  return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

struct Args {
  bool here = false;
  std::vector<int> levels{0, 1, 2, 3, 4, 5};
  unsigned seed = 1000;
  fs::path content = "data";
  double max_game_seconds = 0;  // 0: the whole level
};

bool parse(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--here") {
      a.here = true;
    } else if (arg == "--levels" && has_value) {
      a.levels.clear();
      std::stringstream list(argv[++i]);
      for (std::string item; std::getline(list, item, ',');) {
        char* end = nullptr;
        const long q = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || *end || q < 0 || q >= nl::kQualityLevels) return false;
        a.levels.push_back(static_cast<int>(q));
      }
      if (a.levels.empty()) return false;
    } else if (arg == "--seed" && has_value) {
      a.seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--max-game-seconds" && has_value) {
      a.max_game_seconds = std::strtod(argv[++i], nullptr);
    } else if (arg == "--content" && has_value) {
      a.content = argv[++i];
    } else {
      return false;
    }
  }
  return true;
}

/// One autoplayed level at `quality` in `window`; false when it did not reach the drive.
bool drive_once(SDL_Window* window, const Args& a, int quality, const std::string& driver) {
  char tmpl[] = "/tmp/nl-render-bench-XXXXXX";
  const char* made = mkdtemp(tmpl);
  if (!made) return false;
  const fs::path data = made;
  nl::app::RunOptions o;
  o.headless = true;  // the fixed frame time: every level drives the same frames
  o.autoplay = nl::app::AutoplayMode::Career;
  o.level = 1;
  o.seed = a.seed;
  o.content = a.content;
  o.data_dir = data;
  if (a.max_game_seconds > 0) o.max_game_seconds = a.max_game_seconds;
  bool ok = false;
  {
    auto session = nl::app::open_session(o);
    nl::GlRenderer gl(window);
    DriveClock clock(gl, quality);
    session->engine->set_renderer(&clock);
    std::ostringstream out, err;
    const int status = nl::app::run_autoplay(*session, o, out, err);
    session->engine->set_renderer(nullptr);
    const std::vector<double>& w = clock.wall_ms;
    const bool ended = status == 0 || (status == 1 && a.max_game_seconds > 0);
    if (!ended || w.empty()) {
      std::fprintf(stderr, "render_fps_bench: quality %d: the autoplay ended %d with %zu frames driven: %s%s", quality,
                   status, w.size(), out.str().c_str(), err.str().c_str());
    } else {
      const double total_s = std::accumulate(w.begin(), w.end(), 0.0) / 1000;
      const double cpu = mean(clock.cpu_ms);
      std::printf("| %-9s | %d %-8s | %6zu | %7.0f | %6.2f | %6.2f | %10.2f (%4.0f fps) | %7.2f | %8.2f |\n",
                  driver.c_str(), quality, nl::quality_level(quality).name, w.size(),
                  static_cast<double>(w.size()) / total_s, percentile(w, 0.99), percentile(w, 1.0), cpu,
                  cpu > 0 ? 1000 / cpu : 0, percentile(clock.cpu_ms, 0.99),
                  clock.all_cpu_ms / static_cast<double>(w.size()));
      std::fflush(stdout);
      ok = true;
    }
  }
  std::error_code ec;
  fs::remove_all(data, ec);
  return ok;
}

int measure_here(const Args& a) {
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", std::getenv("DISPLAY") ? "x11" : "offscreen", 1);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "render_fps_bench: no video: %s\n", SDL_GetError());
    return 2;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window = SDL_CreateWindow("Nitro Lane bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
  SDL_GLContext gl = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!gl) {
    std::fprintf(stderr, "render_fps_bench: no GL window: %s\n", SDL_GetError());
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 2;
  }
  SDL_GL_SetSwapInterval(0);
  const std::string driver = SDL_GetCurrentVideoDriver();
  int status = 0;
  for (int q : a.levels)
    if (!drive_once(window, a, q, driver)) status = 1;
  SDL_GL_DeleteContext(gl);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return status;
}

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

int main(int argc, char** argv) {
  nl::log::set_stderr_level(nl::LogLevel::Error);
  Args a;
  if (!parse(argc, argv, a)) {
    std::fprintf(stderr, "usage: render_fps_bench [--here] [--levels 0,1,...] [--seed N] [--content DIR] [--max-game-seconds S]\n");
    return 2;
  }
  if (!a.here) {
    std::printf("career level 1 driven by the autopilot (seed %u), %dx%d, no vsync, load average ", a.seed, kWidth,
                kHeight);
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3) std::printf("%.1f %.1f %.1f", load[0], load[1], load[2]);
    std::printf("\n| driver    | quality    | frames | fps     | p99 ms | max ms | game cpu ms/frame | cpu p99 | all cpu ms |\n");
    std::printf("|-----------|------------|--------|---------|--------|--------|-------------------|---------|------------|\n");
    std::fflush(stdout);
  }
  if (a.here) return measure_here(a);

  std::string rest;
  for (int i = 1; i < argc; ++i) rest += " " + quote(argv[i]);
  const std::string self = quote(fs::canonical("/proc/self/exe").string());
  const std::string offscreen = "env -u DISPLAY SDL_VIDEODRIVER=offscreen " + self + " --here" + rest;
  int status = std::system(offscreen.c_str()) == 0 ? 0 : 1;
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
    std::printf("(no xvfb-run: the X server rows are left out)\n");
    return status;
  }
  const std::string xvfb = "xvfb-run -a -s '-screen 0 " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                           "x24' env SDL_VIDEODRIVER=x11 " + self + " --here" + rest;
  if (std::system(xvfb.c_str()) != 0) status = 1;
  return status;
}
