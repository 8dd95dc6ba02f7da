#include "platform/render/gl_sky.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace nl::gl {
namespace {

const char* kVertex = R"(
layout(location = 0) in vec3 a_dir;
uniform mat4 u_view_proj;
uniform vec3 u_eye;
uniform float u_radius;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_fog;
#ifdef GRADIENT
out float v_up;
#else
out vec3 v_rgb;
#endif
void main() {
  float y = a_dir.y;
#ifdef GRADIENT
  v_up = y;
#else
  v_rgb = mix(u_horizon, u_zenith, pow(clamp(y, 0.0, 1.0), 0.6));
  // Below the horizon is land too far to draw, which the fog has hidden
  // wholly: the fog's colour, so the fogged ground runs on into it without a seam.
  if (y < 0.0) v_rgb = u_fog;
#endif
  gl_Position = u_view_proj * vec4(u_eye + a_dir * u_radius, 1.0);
}
)";

const char* kFragment = R"(
out vec4 o_color;
#ifdef GRADIENT
in float v_up;
uniform sampler2D u_gradient;  // red: the share of the zenith's colour, bottom row at the horizon
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_fog;
void main() {
  // Kept inside the picture's first and last rows: the sampler repeats.
  float t = texture(u_gradient, vec2(0.5, mix(0.004, 0.996, clamp(v_up, 0.0, 1.0)))).r;
  o_color = vec4(v_up < 0.0 ? u_fog : mix(u_horizon, u_zenith, t), 1.0);
}
#else
in vec3 v_rgb;
void main() { o_color = vec4(v_rgb, 1.0); }
#endif
)";

// The sun's disc: a square of directions around the sun's, its picture added to the sky.
const char* kSunVertex = R"(#version 330 core
layout(location = 0) in vec2 a_corner;
uniform mat4 u_view_proj;
uniform vec3 u_eye;
uniform float u_radius;
uniform vec3 u_to_sun;
uniform vec3 u_right;
uniform vec3 u_up;
uniform float u_size;
out vec2 v_uv;
void main() {
  vec3 dir = normalize(u_to_sun + (a_corner.x * u_right + a_corner.y * u_up) * u_size);
  v_uv = a_corner * 0.5 + 0.5;
  gl_Position = u_view_proj * vec4(u_eye + dir * u_radius, 1.0);
}
)";

const char* kSunFragment = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_picture;
uniform vec3 u_tint;
out vec4 o_color;
void main() { o_color = vec4(texture(u_picture, v_uv).rgb * u_tint, 1.0); }
)";

std::string with(const char* body, bool gradient) {
  return std::string("#version 330 core\n") + (gradient ? "#define GRADIENT 1\n" : "") + body;
}

// Heights of the rings (the sine of their elevation), close together where
// the colour curve is steep; below the horizon it is linear down to -0.25.
constexpr float kRings[] = {-1.0f, -0.25f, -0.125f, 0.0f,  0.004f, 0.012f, 0.025f, 0.045f, 0.07f, 0.1f,
                            0.14f, 0.19f,  0.25f,   0.33f, 0.42f,  0.53f,  0.66f,  0.8f,   1.0f};
constexpr int kSegments = 32;
// Half the side of the sun's picture, in radians of the view: its disc is a few degrees across.
constexpr float kSunSize = 0.14f;

}  // namespace

Sky::Dome::Dome(bool gradient) : program(with(kVertex, gradient).c_str(), with(kFragment, gradient).c_str()) {
  view_proj = program.uniform("u_view_proj");
  eye = program.uniform("u_eye");
  radius = program.uniform("u_radius");
  zenith = program.uniform("u_zenith");
  horizon = program.uniform("u_horizon");
  fog = program.uniform("u_fog");
  picture = program.uniform("u_gradient");
}

Sky::Sky()
    : plain_(false),
      graded_(true),
      sun_program_(kSunVertex, kSunFragment),
      sun_view_proj_(sun_program_.uniform("u_view_proj")),
      sun_eye_(sun_program_.uniform("u_eye")),
      sun_radius_(sun_program_.uniform("u_radius")),
      sun_dir_(sun_program_.uniform("u_to_sun")),
      sun_right_(sun_program_.uniform("u_right")),
      sun_up_(sun_program_.uniform("u_up")),
      sun_size_(sun_program_.uniform("u_size")),
      sun_tint_(sun_program_.uniform("u_tint")),
      sun_picture_(sun_program_.uniform("u_picture")) {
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

void Sky::draw(const glm::mat4& view_proj, glm::vec3 eye, float near_clip, float far_clip, const SkyLook& look) const {
  // Any radius between the planes shows the same directions; every fragment
  // is moved to the far plane, where the depth test keeps it only on bare pixels.
  const float radius = std::sqrt(near_clip * far_clip);
  glDepthRange(1, 1);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  const Dome& dome = look.gradient ? graded_ : plain_;
  dome.program.use();
  glUniformMatrix4fv(dome.view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
  glUniform3fv(dome.eye, 1, glm::value_ptr(eye));
  glUniform1f(dome.radius, radius);
  glUniform3fv(dome.zenith, 1, glm::value_ptr(look.zenith));
  glUniform3fv(dome.horizon, 1, glm::value_ptr(look.horizon));
  glUniform3fv(dome.fog, 1, glm::value_ptr(look.fog));
  if (look.gradient) {
    glUniform1i(dome.picture, 0);
    glBindTexture(GL_TEXTURE_2D, look.gradient);
  }
  glBindVertexArray(vao_);
  glDrawElements(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr);

  // Only a sun above the horizon shows; the dome under it is drawn, so the
  // picture is added on top wherever the dome showed.
  if (look.sun_picture && look.to_sun.y > 0) {
    const glm::vec3 up0 = std::abs(look.to_sun.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::vec3 right = glm::normalize(glm::cross(look.to_sun, up0));
    const glm::vec3 up = glm::cross(right, look.to_sun);
    sun_program_.use();
    glUniformMatrix4fv(sun_view_proj_, 1, GL_FALSE, glm::value_ptr(view_proj));
    glUniform3fv(sun_eye_, 1, glm::value_ptr(eye));
    glUniform1f(sun_radius_, radius);
    glUniform3fv(sun_dir_, 1, glm::value_ptr(look.to_sun));
    glUniform3fv(sun_right_, 1, glm::value_ptr(right));
    glUniform3fv(sun_up_, 1, glm::value_ptr(up));
    glUniform1f(sun_size_, kSunSize);
    glUniform3fv(sun_tint_, 1, glm::value_ptr(look.sun_color));
    glUniform1i(sun_picture_, 0);
    glBindTexture(GL_TEXTURE_2D, look.sun_picture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    sun_quad_.draw();
    glDisable(GL_BLEND);
  }
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  glDepthRange(0, 1);
}

}  // namespace nl::gl
