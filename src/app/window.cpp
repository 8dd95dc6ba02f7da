// The windowed run: an SDL window with an OpenGL context, the window's input,
// and a frame loop paced by the clock: a frame-rate cap of our own, and vsync
// where the driver gives it and the game asks for it.
// Console scripts run in the same window, so a screenshot can show any state
// a script reaches.
#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "app/app.hpp"
#include "app/autopilot.hpp"
#include "app/autopilot_hands.hpp"
#include "app/console/console.hpp"
#include "app/desktop_window.hpp"
#include "app/replay_window.hpp"
#include "app/screenshot.hpp"
#include "app/sdl_input.hpp"
#include "app/sdl_screen.hpp"
#include "app/session.hpp"
#include "app/window_geometry.hpp"
#include "platform/ads/ads.hpp"
#include "platform/engine/log.hpp"
#include "platform/render/gl_renderer.hpp"
#include "platform/audio/audio_backend.hpp"
#include "platform/render/scene_settings.hpp"
#include "platform/services/services.hpp"

namespace nl::app {
namespace {

struct Window {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  std::unique_ptr<DesktopWindow> desktop;
  bool sdl_up = false;
  bool audio_up = false;
  ~Window() {
    desktop.reset();  // saves where the window was, while it is still there
    services::set_desktop(false);
    services::set_rumble_handler(nullptr);
    if (audio_up) audio::close_device();
    if (gl) SDL_GL_DeleteContext(gl);
    if (window) SDL_DestroyWindow(window);
    if (sdl_up) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
  }
};

bool env_set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

int no_window(std::ostream& err, const char* what) {
  err << "nitrolane: cannot open a window (" << what << ": " << SDL_GetError()
      << "); use --headless to run without one\n";
  return 2;
}

std::vector<ScreenRect> displays() {
  std::vector<ScreenRect> out;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect r{};
    if (SDL_GetDisplayBounds(i, &r) == 0) out.push_back({r.x, r.y, r.w, r.h});
  }
  return out;
}

/// Opens the window where the store says it was (`prefs` may be null), with
/// its context current; 0, or the exit status.
int open_window(Window& win, const RunOptions& o, Prefs* prefs, std::ostream& err) {
  // Left to itself SDL tries Wayland first and complains on an X display.
  if (!env_set("SDL_VIDEODRIVER") && env_set("DISPLAY") && !env_set("WAYLAND_DISPLAY"))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) return no_window(err, "no display");
  win.sdl_up = true;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  const WindowGeometry g = window_to_open(prefs, o, displays());
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (g.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  const int x = g.x ? *g.x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
  const int y = g.y ? *g.y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
  win.window = SDL_CreateWindow("Nitro Lane", x, y, g.width, g.height, flags);
  if (!win.window) return no_window(err, "no window");
  win.desktop = std::make_unique<DesktopWindow>(win.window, prefs, g);
  win.gl = SDL_GL_CreateContext(win.window);
  if (!win.gl) return no_window(err, "no OpenGL context");
  SDL_GL_MakeCurrent(win.window, win.gl);
  // A window is a desktop session: links open in the browser, sound plays
  // (no sound card is not an error; the device falls back to silence).
  services::set_desktop(true);
  win.audio_up = audio::open_device();
  return 0;
}

/// The window's renderer, with the window's own keys at the input step.
class WindowRenderer final : public Renderer {
 public:
  WindowRenderer(SDL_Window* w, DesktopWindow* desktop) : gl_(w), desktop_(desktop) {}
  void after_input(Engine& e) override {
    if (desktop_) desktop_->after_input(e.input());
    gl_.after_input(e);
  }
  void render(Engine& e) override { gl_.render(e); }
  GlRenderer& gl() { return gl_; }

 private:
  GlRenderer gl_;
  DesktopWindow* desktop_;
};

/// The engine draws into the window and reads its input while this lives.
class Attached {
 public:
  Attached(Engine& e, const Window& w) : e_(e), input_(w.window), renderer_(w.window, w.desktop.get()) {
    input_.set_desktop(w.desktop.get());
    e_.set_input_source(&input_);
    e_.set_renderer(&renderer_);
    services::set_rumble_handler([this] { input_.rumble(); });
  }
  ~Attached() {
    services::set_rumble_handler(nullptr);
    e_.set_input_source(nullptr);
    e_.set_renderer(nullptr);
  }
  Attached(const Attached&) = delete;
  Attached& operator=(const Attached&) = delete;
  GlRenderer& renderer() { return renderer_.gl(); }

 private:
  Engine& e_;
  SdlInput input_;
  WindowRenderer renderer_;
};

std::unique_ptr<Attached> attach(Engine& e, const Window& w, std::ostream& err) {
  try {
    return std::make_unique<Attached>(e, w);
  } catch (const std::runtime_error& ex) {
    err << "nitrolane: cannot draw in the window: " << ex.what() << '\n';
    return nullptr;
  }
}

/// The window's UI meets the pointer in window points and lays the focus out
/// in drawable pixels, every frame: the recording keeps both.
void record_window_sizes(Session& s, SDL_Window* w) {
  if (!s.recorder) return;
  s.recorder->set_ui_sizes(
      [w](glm::vec2& pointer, glm::vec2& focus) {
        int ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(w, &ww, &wh);
        SDL_GL_GetDrawableSize(w, &dw, &dh);
        pointer = {static_cast<float>(ww), static_cast<float>(wh)};
        focus = {static_cast<float>(dw), static_cast<float>(dh)};
      },
      true);
}

/// The last frame is still in the back buffer: the renderer presents a frame
/// only when it starts the next one.
int screenshot(const Window& win, const RunOptions& o, std::ostream& err) {
  if (!o.screenshot) return 0;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(win.window, &w, &h);
  std::string why;
  if (!write_screenshot(*o.screenshot, w, h, why)) {
    err << "nitrolane: no screenshot: " << why << '\n';
    return 2;
  }
  return 0;
}

void apply_vsync(const RunOptions& o, int& applied) {
  const int want = o.no_vsync ? 0 : QualitySettings::vsync_count;
  if (want == applied) return;
  applied = want;
  SDL_GL_SetSwapInterval(want > 0 ? 1 : 0);
}

// Our own pacing, since a level start turns the vertical sync off; --no-vsync
// asks for every frame the machine can draw, so it lifts the default cap.
std::optional<int> frame_cap(const RunOptions& o) {
  if (o.max_fps) return o.max_fps;
  if (o.no_vsync) return 0;
  return std::nullopt;
}

}  // namespace

void show_error_box(const std::string& text) {
  // No display: stderr has said it already.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Nitro Lane", text.c_str(), nullptr);
}

int run_windowed(Session& s, const RunOptions& o, std::ostream& err) {
  Window win;
  if (int status = open_window(win, o, s.prefs.get(), err)) return status;
  Engine& e = *s.engine;
  auto attached = attach(e, win, err);
  if (!attached) return 2;
  record_window_sizes(s, win.window);
  // The player closes full-screen ads with their close button here; scripts
  // keep the timed close, so they reach the same state as headless runs.
  ads::NetworkSettings network = ads::settings();
  network.auto_close = false;
  ads::configure(network);

  attached->renderer().set_frame_cap(frame_cap(o));
  load_first_scene(s);
  int vsync_applied = -1;
  std::uint64_t n = 0;
  auto done = [&] {
    return e.quit_requested() || (o.frames && n >= *o.frames) ||
           (o.max_game_seconds && e.time().game_time() >= *o.max_game_seconds);
  };
  while (!done()) {
    apply_vsync(o, vsync_applied);
    e.run_frame();
    ++n;
  }
  log::infof("windowed run ended after {} frames", n);
  return screenshot(win, o, err);
}

int run_windowed_autoplay(Session& s, const RunOptions& o, std::ostream& out, std::ostream& err) {
  Window win;
  if (int status = open_window(win, o, s.prefs.get(), err)) return status;
  auto attached = attach(*s.engine, win, err);
  if (!attached) return 2;
  record_window_sizes(s, win.window);
  // A player closes full-screen ads with their close button; so does the pilot.
  ads::NetworkSettings network = ads::settings();
  network.auto_close = false;
  ads::configure(network);
  int vsync_applied = -1;
  if (o.fast) {
    SDL_GL_SetSwapInterval(0);
  } else {
    apply_vsync(o, vsync_applied);
    attached->renderer().set_frame_cap(frame_cap(o));
  }
  SdlScreen screen(win.window);
  const std::unique_ptr<Hands> hands = screen_hands(*s.engine, screen);
  const int status = run_autoplay(s, o, out, err, hands.get());
  if (status == 2) return status;
  const int shot = screenshot(win, o, err);
  return shot ? shot : status;
}

int run_windowed_script(Session& s, std::istream& script, std::ostream& out, std::ostream& err,
                        const RunOptions& o) {
  Window win;
  if (int status = open_window(win, o, s.prefs.get(), err)) return status;
  auto attached = attach(*s.engine, win, err);
  if (!attached) return 2;
  record_window_sizes(s, win.window);
  // Scripts run as fast as they can: waiting for the screen would only slow them.
  SDL_GL_SetSwapInterval(0);
  // The pointer commands put their events in the window's queue, as a mouse would.
  SdlScreen screen(win.window);
  console::ConsoleOptions options;
  options.screen = &screen;
  const int status = console::run_console(*s.engine, script, out, err, options);
  if (status != 0) return status;
  return screenshot(win, o, err);
}

int run_windowed_replay(const RunOptions& o, std::ostream& out, std::ostream& err) {
  const std::optional<replays::Replay> r = read_replay(*o.replay, err);
  if (!r) return 2;
  auto session = open_session(replay_options(o, *r));
  Window win;
  // No store: the replay's window opens as the options say and remembers nothing.
  if (int status = open_window(win, o, nullptr, err)) return status;
  auto attached = attach(*session->engine, win, err);
  if (!attached) return 2;
  int vsync_applied = -1;
  apply_vsync(o, vsync_applied);
  const int status = play_replay_in_window(*session, *r, win.window, o.frames.value_or(0), out, err);
  const int shot = screenshot(win, o, err);
  return status ? status : shot;
}

}  // namespace nl::app
