#pragma once
// The sky: a dome of directions around the eye, coloured between the horizon
// and the zenith at its vertices, drawn after the opaque shapes at the depth
// of the far plane, so only the pixels nothing covers pay for it, and each of
// those only for its interpolated colour. Its rings crowd near the horizon,
// where the colour changes fastest.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/render/gl_program.hpp"

namespace nl::gl {

class Sky {
 public:
  Sky();
  ~Sky();
  Sky(const Sky&) = delete;
  Sky& operator=(const Sky&) = delete;

  /// Draws where the depth is still the cleared far plane; leaves depth
  /// writes on. The horizon fades into `fog`, as the land does far away.
  void draw(const glm::mat4& view_proj, glm::vec3 eye, float near_clip, float far_clip, glm::vec3 zenith,
            glm::vec3 horizon, glm::vec3 fog) const;

 private:
  Program program_;
  GLint view_proj_, eye_, radius_, zenith_, horizon_, fog_;
  GLuint vao_ = 0, vbo_ = 0, ebo_ = 0;
  GLsizei count_ = 0;
};

}  // namespace nl::gl
