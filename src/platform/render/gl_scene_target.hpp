#pragma once
// Where the 3D pass draws: straight into the window when the quality level
// draws at full resolution with one sample, otherwise into an offscreen
// buffer of its render scale and samples, which is then resolved and
// stretched over the window before the UI goes on top at full resolution.
// A change of window size, scale or samples makes new buffers on the next frame.
#include <epoxy/gl.h>

#include <glm/vec2.hpp>

namespace nl::gl {

class SceneTarget {
 public:
  SceneTarget() = default;
  ~SceneTarget();
  SceneTarget(const SceneTarget&) = delete;
  SceneTarget& operator=(const SceneTarget&) = delete;

  /// Binds where the scene is to be drawn for a `window` pixel framebuffer;
  /// returns that target's size in pixels.
  glm::vec2 begin(glm::vec2 window, float render_scale, int samples);
  /// Puts what was drawn on the window's framebuffer, which is left bound.
  void end();

 private:
  struct Buffers {
    GLuint fbo = 0, color = 0, depth = 0;
    void make(int w, int h, int samples, bool with_depth);
    void free();
  };
  void rebuild(int w, int h, int samples);

  bool offscreen_ = false;
  int w_ = 0, h_ = 0, samples_ = 0;  // of the buffers now made
  int window_w_ = 0, window_h_ = 0;
  Buffers drawn_;     // the scene, at its scale and samples
  Buffers resolved_;  // one sample at the same scale: a multisampled buffer resolves only at its own size
  GLint max_samples_ = -1;
};

}  // namespace nl::gl
