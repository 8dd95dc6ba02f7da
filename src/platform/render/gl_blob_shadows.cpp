#include "platform/render/gl_blob_shadows.hpp"

#include <algorithm>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "platform/engine/object.hpp"
#include "platform/render/scene_settings.hpp"

namespace nl::gl {
namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 a_corner;
uniform mat4 u_model;
uniform mat4 u_view_proj;
uniform vec3 u_camera;
uniform vec3 u_ahead;
uniform vec2 u_fog;
out vec2 v_at;
out float v_fog;
void main() {
  vec4 w = u_model * vec4(a_corner.x, 0.0, a_corner.y, 1.0);
  v_at = a_corner;
  v_fog = clamp(u_fog.x - dot(w.xyz - u_camera, u_ahead) * u_fog.y, 0.0, 1.0);
  gl_Position = u_view_proj * w;
}
)";

// Multiplied into what is already drawn: white leaves it, darker darkens it.
const char* kFragment = R"(#version 330 core
in vec2 v_at;
in float v_fog;
out vec4 o_color;
void main() {
  float shade = 0.6 * (1.0 - smoothstep(0.4, 1.0, length(v_at))) * v_fog;
  o_color = vec4(vec3(1.0 - shade), 1.0);
}
)";

// The patch reaches a little past the car's outline: its soft edge is mostly outside.
constexpr float kSpread = 1.45f;
// Above the bottom of the wheels: sprung cars sit a little lower on the road
// than their drawn wheels reach (the patch floats a hand's width up, unseen
// from the chase camera's height).
constexpr float kLift = 0.12f;

void gather(const SceneObject& o, const glm::mat4& to_root, glm::vec3& lo, glm::vec3& hi) {
  if (!o.active_self()) return;
  if (o.get_component<MeshRenderer>()) {
    // Every shape fits about a unit box around its origin at its scale.
    for (int i = 0; i < 8; ++i) {
      const glm::vec4 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f, 1);
      const glm::vec3 p = glm::vec3(to_root * corner);
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
  }
  for (const auto& ch : o.children()) gather(*ch, to_root * ch->transform.local_matrix(), lo, hi);
}

}  // namespace

BlobShadows::BlobShadows() : program_(kVertex, kFragment) {
  model_ = program_.uniform("u_model");
  view_proj_ = program_.uniform("u_view_proj");
  camera_ = program_.uniform("u_camera");
  ahead_ = program_.uniform("u_ahead");
  fog_ = program_.uniform("u_fog");
}

BlobShadows::~BlobShadows() = default;

void BlobShadows::add(const SceneObject& vehicle) {
  constexpr float kBig = std::numeric_limits<float>::max();
  glm::vec3 lo(kBig), hi(-kBig);
  for (const auto& ch : vehicle.children()) gather(*ch, ch->transform.local_matrix(), lo, hi);
  if (lo.x > hi.x) return;  // nothing drawn, nothing to shade
  const glm::vec3 mid = (lo + hi) * 0.5f;
  const glm::vec3 half = (hi - lo) * (0.5f * kSpread);
  const float floor = std::min(lo.y, 0.0f) + kLift;
  blobs_.push_back(vehicle.world_matrix() * glm::translate(glm::mat4(1), {mid.x, floor, mid.z}) *
                   glm::scale(glm::mat4(1), {half.x, 1, half.z}));
}

void BlobShadows::draw(const glm::mat4& view_proj, glm::vec3 camera, glm::vec3 ahead, glm::vec2 fog) const {
  if (blobs_.empty()) return;
  program_.use();
  glUniformMatrix4fv(view_proj_, 1, GL_FALSE, glm::value_ptr(view_proj));
  glUniform3fv(camera_, 1, glm::value_ptr(camera));
  glUniform3fv(ahead_, 1, glm::value_ptr(ahead));
  glUniform2fv(fog_, 1, glm::value_ptr(fog));
  glEnable(GL_BLEND);
  glBlendFunc(GL_ZERO, GL_SRC_COLOR);
  glDepthMask(GL_FALSE);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -4.0f);
  for (const glm::mat4& m : blobs_) {
    glUniformMatrix4fv(model_, 1, GL_FALSE, glm::value_ptr(m));
    quad_.draw();
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace nl::gl
