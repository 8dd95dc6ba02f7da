#include "platform/render/gl_sky.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace nl::gl {
namespace {

// The colour is worked out per vertex: the rings crowd where it changes
// fastest, and the software renderer then pays next to nothing per sky pixel.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 a_dir;
layout(location = 1) in float a_share;  // of the zenith's colour, by the ring's elevation
uniform mat4 u_view_proj;
uniform vec3 u_eye;
uniform float u_radius;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_fog;
out vec3 v_rgb;
void main() {
  // Below the horizon is land too far to draw, which the fog has hidden
  // wholly: the fog's colour, so the fogged ground runs on into it without a seam.
  v_rgb = a_dir.y < 0.0 ? u_fog : mix(u_horizon, u_zenith, a_share);
  gl_Position = u_view_proj * vec4(u_eye + a_dir * u_radius, 1.0);
}
)";

const char* kFragment = R"(#version 330 core
in vec3 v_rgb;
out vec4 o_color;
void main() { o_color = vec4(v_rgb, 1.0); }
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

// Heights of the rings (the sine of their elevation), close together where
// the colour curve is steep. The dome stops a little below the horizon: lower
// down, what the land leaves bare is the clear colour, which is the fog's.
constexpr float kRings[] = {-0.125f, 0.0f, 0.004f, 0.012f, 0.025f, 0.045f, 0.07f, 0.1f, 0.14f, 0.19f,
                            0.25f,   0.33f, 0.42f,  0.53f,  0.66f,  0.8f,   1.0f};
constexpr int kRingCount = static_cast<int>(std::size(kRings));

// The share of the zenith's colour at height y: the dome's own curve.
float curve_share(float y) { return std::pow(std::clamp(y, 0.0f, 1.0f), 0.6f); }

// The red of `picture` (a gradient, bottom row at the horizon) at each ring's
// height, as a linear filter reads it down the middle column, kept inside the
// first and last rows. Empty when the picture cannot be read back.
std::vector<float> gradient_shares(GLuint picture) {
  GLint w = 0, h = 0;
  glBindTexture(GL_TEXTURE_2D, picture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  if (w <= 0 || h <= 0) return {};
  std::vector<unsigned char> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  auto red = [&](int x, int y) {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    return px[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4] / 255.0f;
  };
  const float fx = 0.5f * static_cast<float>(w) - 0.5f;
  const int x0 = static_cast<int>(std::floor(fx));
  const float ax = fx - static_cast<float>(x0);
  std::vector<float> shares;
  for (float y : kRings) {
    const float v = 0.004f + (0.996f - 0.004f) * std::clamp(y, 0.0f, 1.0f);
    const float fy = v * static_cast<float>(h) - 0.5f;
    const int y0 = static_cast<int>(std::floor(fy));
    const float ay = fy - static_cast<float>(y0);
    const float lo = red(x0, y0) * (1 - ax) + red(x0 + 1, y0) * ax;
    const float hi = red(x0, y0 + 1) * (1 - ax) + red(x0 + 1, y0 + 1) * ax;
    shares.push_back(lo * (1 - ay) + hi * ay);
  }
  return shares;
}

constexpr int kSegments = 32;
// Half the side of the sun's picture, in radians of the view: its disc is a few degrees across.
constexpr float kSunSize = 0.14f;

}  // namespace

Sky::Sky()
    : dome_(kVertex, kFragment),
      view_proj_(dome_.uniform("u_view_proj")),
      eye_(dome_.uniform("u_eye")),
      radius_(dome_.uniform("u_radius")),
      zenith_(dome_.uniform("u_zenith")),
      horizon_(dome_.uniform("u_horizon")),
      fog_(dome_.uniform("u_fog")),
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
  glGenBuffers(1, &share_vbo_);
  glGenBuffers(1, &ebo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dirs.size() * sizeof(float)), dirs.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned)), indices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, share_vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kRingCount * (kSegments + 1) * sizeof(float)), nullptr,
               GL_DYNAMIC_DRAW);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, sizeof(float), nullptr);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  set_shares(0);
  // The sun's picture is seen magnified, over a couple of hundred pixels: its
  // first level with no mip choice per pixel looks the same, and the software
  // renderer skips the level arithmetic the scene's own sampler would ask for.
  glGenSamplers(1, &sampler_);
  glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void Sky::set_shares(GLuint gradient) {
  shares_for_ = gradient;
  std::vector<float> ring = gradient ? gradient_shares(gradient) : std::vector<float>();
  if (ring.empty())
    for (float y : kRings) ring.push_back(curve_share(y));
  std::vector<float> per_vertex;
  for (float share : ring) per_vertex.insert(per_vertex.end(), kSegments + 1, share);
  glBindBuffer(GL_ARRAY_BUFFER, share_vbo_);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(per_vertex.size() * sizeof(float)), per_vertex.data());
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

Sky::~Sky() {
  glDeleteSamplers(1, &sampler_);
  glDeleteBuffers(1, &share_vbo_);
  glDeleteBuffers(1, &ebo_);
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void Sky::draw(const glm::mat4& view_proj, glm::vec3 eye, float near_clip, float far_clip, const SkyLook& look) {
  // Any radius between the planes shows the same directions; every fragment
  // is moved to the far plane, where the depth test keeps it only on bare pixels.
  const float radius = std::sqrt(near_clip * far_clip);
  glDepthRange(1, 1);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  if (look.gradient != shares_for_) set_shares(look.gradient);
  dome_.use();
  glUniformMatrix4fv(view_proj_, 1, GL_FALSE, glm::value_ptr(view_proj));
  glUniform3fv(eye_, 1, glm::value_ptr(eye));
  glUniform1f(radius_, radius);
  glUniform3fv(zenith_, 1, glm::value_ptr(look.zenith));
  glUniform3fv(horizon_, 1, glm::value_ptr(look.horizon));
  glUniform3fv(fog_, 1, glm::value_ptr(look.fog));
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
    GLint kept_sampler = 0;
    glGetIntegerv(GL_SAMPLER_BINDING, &kept_sampler);
    glBindSampler(0, sampler_);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    sun_quad_.draw();
    glBindSampler(0, static_cast<GLuint>(kept_sampler));
    glDisable(GL_BLEND);
  }
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  glDepthRange(0, 1);
}

}  // namespace nl::gl
