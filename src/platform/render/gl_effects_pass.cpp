/*
 * Steps the particle field once a frame and turns its two sprite lists into triangles. Inside
 * draw(), the program, camera uniforms and GL state are set first, then upload() flattens both
 * lists into the buffer draw() has just bound, and two draw calls split that buffer by the lists'
 * sizes. The lists must therefore stay unchanged between upload() and the last draw call. The
 * constructor also publishes the field through ParticleField::on_screen(), and the destructor
 * withdraws it.
 */
#include "platform/render/gl_effects_pass.hpp"

#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

namespace nl::gl {
namespace {

// Each sprite is six vertices (two triangles) carrying its centre and size,
// then its colour; the corner comes from the vertex's place among the six.
// Not instanced: the software rasteriser runs its vertex pipeline once per
// instance; both lists go up in one buffer.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec4 i_place;  // xyz centre, w size across
layout(location = 1) in vec4 i_color;
uniform mat4 u_view_proj;
uniform vec3 u_right;
uniform vec3 u_up;
out vec2 v_corner;
out vec4 v_color;
const vec2 kCorners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0),
                                 vec2(-1.0, 1.0), vec2(1.0, -1.0), vec2(1.0, 1.0));
void main() {
  vec2 c = kCorners[gl_VertexID % 6];
  v_corner = c;
  v_color = i_color;
  vec3 w = i_place.xyz + (u_right * c.x + u_up * c.y) * (0.5 * i_place.w);
  gl_Position = u_view_proj * vec4(w, 1.0);
}
)";

// d is the squared distance from the centre, so no square root is needed. Halfway out d is 0.25,
// soft is 0.75 and the alpha is scaled by 0.5625; it reaches zero at the rim, which leaves no hard
// edge.
const char* kFragment = R"(#version 330 core
in vec2 v_corner;
in vec4 v_color;
out vec4 o_color;
void main() {
  float d = dot(v_corner, v_corner);
  if (d >= 1.0) discard;
  float soft = 1.0 - d;
  o_color = vec4(v_color.rgb, v_color.a * soft * soft);
}
)";

}  // namespace

EffectsPass::EffectsPass()
    : program_(kVertex, kFragment),
      view_proj_(program_.uniform("u_view_proj")),
      right_(program_.uniform("u_right")),
      up_(program_.uniform("u_up")) {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  constexpr auto stride = static_cast<GLsizei>(sizeof(Sprite));
  static_assert(sizeof(Sprite) == 8 * sizeof(float), "a sprite is two vec4s");
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Sprite, color)));
  glBindVertexArray(0);
  ParticleField::on_screen() = &field_;
}

EffectsPass::~EffectsPass() {
  // Withdrawn only if it is still this pass's field: a pass built later may have put its own
  // there.
  if (ParticleField::on_screen() == &field_) ParticleField::on_screen() = nullptr;
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void EffectsPass::upload(const std::vector<Sprite>& soft, const std::vector<Sprite>& glowing) {
  vertices_.clear();
  for (const auto* list : {&soft, &glowing})
    for (const Sprite& s : *list) vertices_.insert(vertices_.end(), kCornersPerSprite, s);
  // A new store each time: the driver need not wait for last frame's draw.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Sprite)), vertices_.data(),
               GL_STREAM_DRAW);
}

void EffectsPass::draw(Engine& engine, const SceneView& view) {
  // The update comes before the early return, so particles keep moving on frames that draw no
  // scene.
  field_.update(engine);
  if (!view.drawn || (field_.soft().empty() && field_.glowing().empty())) return;
  program_.use();
  glUniformMatrix4fv(view_proj_, 1, GL_FALSE, glm::value_ptr(view.view_proj));
  glUniform3fv(right_, 1, glm::value_ptr(view.right));
  glUniform3fv(up_, 1, glm::value_ptr(view.up));
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  upload(field_.soft(), field_.glowing());
  const auto soft = static_cast<GLsizei>(field_.soft().size() * kCornersPerSprite);
  const auto glowing = static_cast<GLsizei>(field_.glowing().size() * kCornersPerSprite);
  if (soft > 0) glDrawArrays(GL_TRIANGLES, 0, soft);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  // The glowing sprites start where the soft ones end: with 10 soft and 4 glowing, vertices 0 to
  // 59 are blended and the 24 from vertex 60 are added.
  if (glowing > 0) glDrawArrays(GL_TRIANGLES, soft, glowing);
  // Depth writes go back on because glClear obeys the mask too: left off, the depth buffer could
  // not be cleared.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace nl::gl
