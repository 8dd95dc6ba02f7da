#include "platform/render/gl_sky.hpp"

#include <cmath>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

namespace nl::gl {
namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 a_dir;
uniform mat4 u_view_proj;
uniform vec3 u_eye;
uniform float u_radius;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_fog;
out vec3 v_rgb;
void main() {
  float y = a_dir.y;
  v_rgb = mix(u_horizon, u_zenith, pow(clamp(y, 0.0, 1.0), 0.6));
  // Below the horizon is land too far to draw, which the fog has hidden
  // wholly: the fog's colour, so the fogged ground runs on into it without a seam.
  if (y < 0.0) v_rgb = u_fog;
  gl_Position = u_view_proj * vec4(u_eye + a_dir * u_radius, 1.0);
}
)";

const char* kFragment = R"(#version 330 core
in vec3 v_rgb;
out vec4 o_color;
void main() { o_color = vec4(v_rgb, 1.0); }
)";

// Heights of the rings (the sine of their elevation), close together where
// the colour curve is steep; below the horizon it is linear down to -0.25.
constexpr float kRings[] = {-1.0f, -0.25f, -0.125f, 0.0f,  0.004f, 0.012f, 0.025f, 0.045f, 0.07f, 0.1f,
                            0.14f, 0.19f,  0.25f,   0.33f, 0.42f,  0.53f,  0.66f,  0.8f,   1.0f};
constexpr int kSegments = 32;

}  // namespace

Sky::Sky() : program_(kVertex, kFragment) {
  view_proj_ = program_.uniform("u_view_proj");
  eye_ = program_.uniform("u_eye");
  radius_ = program_.uniform("u_radius");
  zenith_ = program_.uniform("u_zenith");
  horizon_ = program_.uniform("u_horizon");
  fog_ = program_.uniform("u_fog");
  std::vector<float> dirs;
  std::vector<unsigned> indices;
  constexpr int kRingCount = static_cast<int>(std::size(kRings));
  for (int r = 0; r < kRingCount; ++r) {
    const float y = kRings[r];
    const float across = std::sqrt(std::max(0.0f, 1 - y * y));
    for (int s = 0; s <= kSegments; ++s) {
      const float a = static_cast<float>(s) / kSegments * 6.28318530718f;
      dirs.insert(dirs.end(), {across * std::cos(a), y, across * std::sin(a)});
    }
  }
  const auto row = static_cast<unsigned>(kSegments + 1);
  for (unsigned r = 0; r + 1 < static_cast<unsigned>(kRingCount); ++r)
    for (unsigned s = 0; s < static_cast<unsigned>(kSegments); ++s) {
      const unsigned a = r * row + s, b = a + 1, c = a + row, d = c + 1;
      indices.insert(indices.end(), {a, c, b, b, c, d});
    }
  count_ = static_cast<GLsizei>(indices.size());
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ebo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dirs.size() * sizeof(float)), dirs.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned)), indices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

Sky::~Sky() {
  glDeleteBuffers(1, &ebo_);
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void Sky::draw(const glm::mat4& view_proj, glm::vec3 eye, float near_clip, float far_clip, glm::vec3 zenith,
               glm::vec3 horizon, glm::vec3 fog) const {
  // Any radius between the planes shows the same directions; every fragment
  // is moved to the far plane, where the depth test keeps it only on bare pixels.
  glDepthRange(1, 1);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  program_.use();
  glUniformMatrix4fv(view_proj_, 1, GL_FALSE, glm::value_ptr(view_proj));
  glUniform3fv(eye_, 1, glm::value_ptr(eye));
  glUniform1f(radius_, std::sqrt(near_clip * far_clip));
  glUniform3fv(zenith_, 1, glm::value_ptr(zenith));
  glUniform3fv(horizon_, 1, glm::value_ptr(horizon));
  glUniform3fv(fog_, 1, glm::value_ptr(fog));
  glBindVertexArray(vao_);
  glDrawElements(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  glDepthRange(0, 1);
}

}  // namespace nl::gl
