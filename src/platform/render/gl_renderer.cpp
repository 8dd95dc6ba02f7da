#include "platform/render/gl_renderer.hpp"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <chrono>

#include "platform/render/frame_rate_display.hpp"
#include "platform/render/gl_ads_pass.hpp"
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
  gl::SceneTarget target;
  gl::Painter painter;
  gl::UiPass ui{painter};
  gl::AdsPass ads{painter};
  UiPointer pointer;
  std::unique_ptr<gl::Font> font = gl::Font::load_default();

  // Frame rate over the last half second, so the number can be read.
  using Clock = std::chrono::steady_clock;
  Clock::time_point window_start = Clock::now();
  int frames_in_window = 0;
  double fps = 0;
  bool first_window = true;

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

GlRenderer::~GlRenderer() = default;

void GlRenderer::after_input(Engine& engine) {
  frame_rate_display::on_input(engine);
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  impl_->pointer.update(engine, {static_cast<float>(ww), static_cast<float>(wh)});
  UiFocus& focus = ui_focus();
  focus.observe(engine);
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  if (w > 0 && h > 0) focus.update(engine, {static_cast<float>(w), static_cast<float>(h)});
}

void GlRenderer::render(Engine& engine) {
  if (drawn_) SDL_GL_SwapWindow(window_);
  drawn_ = true;
  impl_->count_frame();
  int w = 0, h = 0, ww = 0, wh = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  SDL_GetWindowSize(window_, &ww, &wh);
  if (w <= 0 || h <= 0) return;
  const glm::vec2 size{static_cast<float>(w), static_cast<float>(h)};
  // Pointer events come in window points; a high-density screen has more pixels.
  glm::vec2 pointer = engine.input().pointer_position();
  if (ww > 0 && wh > 0) pointer *= size / glm::vec2(static_cast<float>(ww), static_cast<float>(wh));

  const QualityLevel& quality = quality_level(QualitySettings::level);
  const glm::vec2 drawn =
      impl_->target.begin(size, quality.render_scale, multisample_count(QualitySettings::anti_aliasing));
  impl_->scene.draw(engine, drawn, impl_->textures);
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
