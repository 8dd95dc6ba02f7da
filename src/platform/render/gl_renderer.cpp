/*
 * Runs a frame from input to presentation and holds the passes, the font and the pacing state
 * behind it. The input step feeds the pointer and the focus, which the UI pass then reads while
 * drawing. A render call first waits and swaps the previous frame, then draws the scene and
 * effects into the scene target, and after that the UI, the ads and a possible save notice at full
 * drawable size. The passes share one texture cache and one painter, and all GL objects live as
 * long as the renderer, so the context must outlive it.
 */
#include "platform/render/gl_renderer.hpp"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdint>

#include "platform/render/frame_rate_display.hpp"
#include "platform/engine/log.hpp"
#include "platform/render/frame_pacer.hpp"
#include "platform/render/gl_ads_pass.hpp"
#include "platform/render/gl_effects_pass.hpp"
#include "platform/render/gl_font.hpp"
#include "platform/render/gl_notice_pass.hpp"
#include "platform/render/gl_painter.hpp"
#include "platform/render/gl_scene_pass.hpp"
#include "platform/render/gl_scene_target.hpp"
#include "platform/render/gl_textures.hpp"
#include "platform/render/gl_ui_pass.hpp"
#include "platform/render/quality_levels.hpp"
#include "platform/render/scene_settings.hpp"
#include "platform/render/ui_focus.hpp"
#include "platform/render/ui_pointer.hpp"

namespace nl {

struct GlRenderer::Impl {
  gl::TextureCache textures;
  gl::ScenePass scene;
  gl::EffectsPass effects;
  gl::SceneTarget target;
  gl::Painter painter;
  // The UI and ads passes are built from the painter, so it must be declared before them.
  gl::UiPass ui{painter};
  gl::AdsPass ads{painter};
  UiPointer pointer;
  std::unique_ptr<gl::Font> font = gl::Font::load_default();

  FramePacer pacer;
  bool follow_display = false;
  // -1 stands for no display looked up yet.
  int display = -1;  // the display whose refresh rate the cap follows
  std::uint64_t presented = 0;

  // Frame rate over the last half second, so the number can be read.
  using Clock = std::chrono::steady_clock;
  Clock::time_point window_start = Clock::now();
  int frames_in_window = 0;
  double fps = 0;
  bool first_window = true;

  // Called once per frame. The rate is frames over elapsed time, so 30 frames in 0.5 s give 60;
  // after the first window it changes only when a window ends, and it is computed before the count
  // is reset.
  void count_frame() {
    ++frames_in_window;
    const double s = std::chrono::duration<double>(Clock::now() - window_start).count();
    // The first half second shows what it has so far rather than nothing.
    if ((s >= 0.5 || first_window) && s > 0) fps = frames_in_window / s;
    if (s >= 0.5) {
      first_window = false;
      frames_in_window = 0;
      window_start = Clock::now();
    }
  }
};

GlRenderer::GlRenderer(SDL_Window* window) : window_(window), impl_(std::make_unique<Impl>()) {}

GlRenderer::~GlRenderer() {
  log::infof("{} frames presented, {} of them held back by the frame-rate cap", impl_->presented, impl_->pacer.held());
}

namespace {

// Gives 0 when the rate is unknown: a negative index, a failed query or a mode that reports no
// rate.
int display_refresh_hz(int display) {
  SDL_DisplayMode mode{};
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 0;
}

}  // namespace

void GlRenderer::set_frame_cap(std::optional<int> max_fps) {
  impl_->follow_display = !max_fps;
  // Forgetting the display makes update_cap() set the cap afresh even if the window has not moved;
  // with a fixed number that call returns at once.
  impl_->display = -1;
  if (max_fps) {
    impl_->pacer.set_cap(*max_fps);
    if (*max_fps > 0)
      log::infof("frame rate capped at {} fps (--max-fps)", *max_fps);
    else
      log::infof("no frame-rate cap");
  }
  update_cap();
}

// A window dragged to another display takes up that display's rate.
void GlRenderer::update_cap() {
  if (!impl_->follow_display) return;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display == impl_->display) return;
  impl_->display = display;
  const int hz = display_refresh_hz(display);
  impl_->pacer.set_cap(hz > 0 ? hz : 60);
  if (hz > 0)
    log::infof("frame rate capped at {} fps (the display's refresh rate)", hz);
  else
    log::infof("frame rate capped at 60 fps (the display does not say its refresh rate)");
}

void GlRenderer::after_input(Engine& engine) {
  frame_rate_display::on_input(engine);
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  impl_->pointer.update(engine, {static_cast<float>(ww), static_cast<float>(wh)});
  UiFocus& focus = ui_focus();
  focus.observe(engine);
  // The focus works in drawable pixels, whereas the pointer above gets the window's size in
  // points; a drawable without area skips the focus update.
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  if (w > 0 && h > 0) focus.update(engine, {static_cast<float>(w), static_cast<float>(h)});
}

void GlRenderer::render(Engine& engine) {
  // The first call has nothing to present. The wait comes right before the swap, so the cap spaces
  // out presentations.
  if (drawn_) {
    update_cap();
    impl_->pacer.wait();
    SDL_GL_SwapWindow(window_);
    ++impl_->presented;
  }
  // Set before the size check, so a frame skipped for lack of area still leads to a wait and a
  // swap on the next call.
  drawn_ = true;
  impl_->count_frame();
  int w = 0, h = 0, ww = 0, wh = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  SDL_GetWindowSize(window_, &ww, &wh);
  if (w <= 0 || h <= 0) return;
  const glm::vec2 size{static_cast<float>(w), static_cast<float>(h)};
  // Pointer events come in window points; a high-density screen has more pixels.
  glm::vec2 pointer = engine.input().pointer_position();
  // With a 1280x720 window and a 2560x1440 drawable, (640, 360) becomes (1280, 720).
  if (ww > 0 && wh > 0) pointer *= size / glm::vec2(static_cast<float>(ww), static_cast<float>(wh));

  const QualityLevel& quality = quality_level(QualitySettings::level);
  // The scene must be drawn at the size returned here, while the UI and ads use the full size once
  // the target has ended.
  const glm::vec2 drawn =
      impl_->target.begin(size, quality.render_scale, multisample_count(QualitySettings::anti_aliasing));
  impl_->scene.draw(engine, drawn, impl_->textures);
  // Uses the view of the scene pass, so it has to follow the scene's draw.
  impl_->effects.draw(engine, impl_->scene.view());
  impl_->target.end();
  const std::string overlay = frame_rate_display::shown(engine) ? fmt::format("{:.0f} fps", impl_->fps) : std::string();
  const UiFocus& focus = ui_focus();
  impl_->ui.draw(engine, size, pointer, focus.visible() ? focus.focused() : nullptr, impl_->textures,
                 impl_->font.get(), overlay);
  impl_->ads.draw(size, impl_->font.get());
  // Asked each frame, so the notice goes as soon as the store can write again.
  const std::string problem = engine.has_prefs() ? engine.prefs().save_problem() : std::string();
  if (!problem.empty()) gl::draw_notice(impl_->painter, size, impl_->font.get(), "Progress cannot be saved: " + problem);
}

}  // namespace nl
