/*
 * Gives the scene a framebuffer of its own when it is to be multisampled or drawn at other than
 * the window's size, and otherwise lets it go straight into the window. begin() picks the size and
 * sample count, remakes the buffers when these change, and returns the pixel size to draw at.
 * end() then copies the colour into the window, using the sizes and the choice begin() stored, so
 * the two go in pairs around the drawing.
 */
#include "platform/render/gl_scene_target.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/log.hpp"

namespace nl::gl {

void SceneTarget::Buffers::make(int w, int h, int samples, bool with_depth) {
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glGenRenderbuffers(1, &color);
  glBindRenderbuffer(GL_RENDERBUFFER, color);
  if (samples > 1) glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
  else glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  if (with_depth) {
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    if (samples > 1) glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    else glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
}

// Resetting the ids lets this run again without harm, and a zero drawn_.fbo is how begin() knows
// there is no target.
void SceneTarget::Buffers::free() {
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (color) glDeleteRenderbuffers(1, &color);
  if (depth) glDeleteRenderbuffers(1, &depth);
  *this = {};
}

SceneTarget::~SceneTarget() {
  drawn_.free();
  resolved_.free();
}

void SceneTarget::rebuild(int w, int h, int samples) {
  drawn_.free();
  resolved_.free();
  w_ = w;
  h_ = h;
  samples_ = samples;
  drawn_.make(w, h, samples, true);
  // GL cannot stretch a multisampled buffer while blitting it, so that takes two steps. A 1280x720
  // window at scale 0.5 with 4 samples draws at 640x360, resolves at 640x360, then stretches.
  if (samples > 1 && (w != window_w_ || h != window_h_)) resolved_.make(w, h, 1, false);
  // Making resolved_ leaves its framebuffer bound, so drawn_ is bound again for the check.
  glBindFramebuffer(GL_FRAMEBUFFER, drawn_.fbo);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    // The window still gets a picture: drawn straight into it, full size and one sample.
    log::warnf("cannot draw the scene at {}x{} with {} samples; drawing it into the window", w, h, samples);
    drawn_.free();
    resolved_.free();
  }
}

glm::vec2 SceneTarget::begin(glm::vec2 window, float render_scale, int samples) {
  window_w_ = static_cast<int>(window.x);
  window_h_ = static_cast<int>(window.y);
  if (max_samples_ < 0) glGetIntegerv(GL_MAX_SAMPLES, &max_samples_);
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires.
  samples = std::clamp(samples, 1, std::max(1, static_cast<int>(max_samples_)));
  const float scale = std::clamp(render_scale, 0.1f, 1.0f);
  const int w = std::max(1, static_cast<int>(std::lround(window.x * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(window.y * scale)));
  offscreen_ = samples > 1 || w != window_w_ || h != window_h_;
  if (offscreen_ && (w != w_ || h != h_ || samples != samples_ || !drawn_.fbo)) rebuild(w, h, samples);
  if (offscreen_ && !drawn_.fbo) offscreen_ = false;  // could not be made: the window it is
  if (!offscreen_) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, window_w_, window_h_);
    return window;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, drawn_.fbo);
  glViewport(0, 0, w_, h_);
  return {static_cast<float>(w_), static_cast<float>(h_)};
}

void SceneTarget::end() {
  if (offscreen_) {
    GLuint from = drawn_.fbo;
    if (resolved_.fbo) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, drawn_.fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_.fbo);
      // Equal sizes on both sides: this only merges the samples.
      glBlitFramebuffer(0, 0, w_, h_, 0, 0, w_, h_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      from = resolved_.fbo;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const bool stretched = w_ != window_w_ || h_ != window_h_;
    glBlitFramebuffer(0, 0, w_, h_, 0, 0, window_w_, window_h_, GL_COLOR_BUFFER_BIT, stretched ? GL_LINEAR : GL_NEAREST);
  }
  // What is drawn next goes over the scene at the window's full size.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, window_w_, window_h_);
}

}  // namespace nl::gl
