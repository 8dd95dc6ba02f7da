#pragma once
// The sky: a dome of directions around the eye, coloured between the horizon
// and the zenith, drawn after the opaque shapes at the depth of the far
// plane, so only the pixels nothing covers pay for it. Its rings crowd near
// the horizon, where the colour changes fastest. A gradient picture (red: the
// share of the zenith's colour by elevation) shapes the blend where the sky
// material has one, read once at each ring; the sun's picture is added around
// the sun's direction. Below the horizon it is the fog's colour: land too far
// to draw; further down, the scene's clear colour is that too.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/render/gl_program.hpp"

namespace nl::gl {

struct SkyLook {
  glm::vec3 zenith{0}, horizon{0}, fog{0};
  GLuint gradient = 0;  // 0: the dome's own curve
  glm::vec3 to_sun{0, 1, 0}, sun_color{1};
  GLuint sun_picture = 0;  // 0: no disc
};

class Sky {
 public:
  Sky();
  ~Sky();
  Sky(const Sky&) = delete;
  Sky& operator=(const Sky&) = delete;

  /// Draws where the depth is still the cleared far plane, with texture unit 0
  /// (its sampler binding kept); leaves depth writes on.
  void draw(const glm::mat4& view_proj, glm::vec3 eye, float near_clip, float far_clip, const SkyLook& look);

 private:
  /// Each ring's share of the zenith's colour, from `gradient` (0: the dome's own curve).
  void set_shares(GLuint gradient);

  Program dome_;
  GLint view_proj_, eye_, radius_, zenith_, horizon_, fog_;
  Program sun_program_;
  GLint sun_view_proj_, sun_eye_, sun_radius_, sun_dir_, sun_right_, sun_up_, sun_size_, sun_tint_, sun_picture_;
  CornerQuad sun_quad_;
  GLuint vao_ = 0, vbo_ = 0, share_vbo_ = 0, ebo_ = 0;
  GLsizei count_ = 0;
  GLuint shares_for_ = 0;  // the gradient the shares were read from
  GLuint sampler_ = 0;     // the sun's picture: one level, read as it is
};

}  // namespace nl::gl
