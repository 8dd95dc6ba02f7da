#pragma once
// The windowed renderer: the 3D scene, the UI, then the ad network's test
// ads over both, into an SDL window's OpenGL 3.3 core context. Each frame
// first presents the one before, so the last frame of a run stays in the
// back buffer for a screenshot. Pointer presses on the UI are hit-tested
// here, at the input step, against the rects it draws (the window's input
// keeps those on an ad away).
#include <SDL.h>

#include <memory>
#include <optional>

#include "platform/engine/engine.hpp"

namespace nl {

class GlRenderer final : public Renderer {
 public:
  /// Needs the window's GL context current. Throws std::runtime_error when
  /// the driver cannot build the shaders.
  explicit GlRenderer(SDL_Window* window);
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  /// Hands this frame's pointer to the UI as drawn in the window.
  void after_input(Engine& engine) override;
  /// Presents the previous frame and draws this one.
  void render(Engine& engine) override;

  /// At most `max_fps` frames a second are presented (0: as many as come);
  /// without a number, as many as the window's display refreshes (60 when it
  /// does not say). No cap until this is called.
  void set_frame_cap(std::optional<int> max_fps);

 private:
  struct Impl;
  void update_cap();
  SDL_Window* window_;
  std::unique_ptr<Impl> impl_;
  bool drawn_ = false;
};

}  // namespace nl
