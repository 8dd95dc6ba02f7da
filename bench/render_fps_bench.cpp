// Frames per second of the windowed game on a level, next to the 60 fps
// budget. Runs in an offscreen GL window when no display is set
// (SDL_VIDEODRIVER=offscreen) or under xvfb-run; 1280x720, no vsync.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/session.hpp"
#include "platform/render/gl_renderer.hpp"

namespace {

constexpr double kBudgetFps = 60;
constexpr int kLevelScene = 2;

void BM_LevelFrameRate(benchmark::State& state) {
  if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window = SDL_CreateWindow("Nitro Lane bench", 0, 0, 1280, 720, SDL_WINDOW_OPENGL);
  SDL_GLContext gl = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!gl) {
    state.SkipWithError(SDL_GetError());
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return;
  }
  SDL_GL_SetSwapInterval(0);
  {
    char tmpl[] = "/tmp/nl-render-bench-XXXXXX";
    const std::filesystem::path data = mkdtemp(tmpl);
    nl::app::RunOptions o;
    o.headless = true;  // the fixed frame time: every run drives the same frames
    o.data_dir = data;
    auto session = nl::app::open_session(o);
    nl::Engine& e = *session->engine;
    {
      nl::GlRenderer renderer(window);
      e.set_renderer(&renderer);
      e.load_scene_now(kLevelScene);
      e.run_frames(240);  // past the countdown: traffic and the opponent are out
      for (auto _ : state) e.run_frame();
      glFinish();
      e.set_renderer(nullptr);
    }
    session.reset();
    std::filesystem::remove_all(data);
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["budget_fps"] = kBudgetFps;
  SDL_GL_DeleteContext(gl);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_LevelFrameRate)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
