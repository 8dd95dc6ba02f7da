#include "platform/render/gl_shadow_map.hpp"

#include <cmath>
#include <string>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace nl::gl {
namespace {

const char* kVertex = R"(
layout(location = 0) in vec3 a_pos;
#ifdef INSTANCED
layout(location = 3) in mat4 i_model;
#define MODEL i_model
#else
uniform mat4 u_model;
#define MODEL u_model
#endif
uniform mat4 u_view_proj;
void main() { gl_Position = u_view_proj * MODEL * vec4(a_pos, 1.0); }
)";

const char* kFragment = R"(#version 330 core
void main() {}
)";

std::string vertex(bool instanced) {
  return std::string("#version 330 core\n") + (instanced ? "#define INSTANCED 1\n" : "") + kVertex;
}

}  // namespace

ShadowMap::ShadowMap()
    : single_(vertex(false).c_str(), kFragment), instanced_(vertex(true).c_str(), kFragment) {
  model_ = single_.uniform("u_model");
  view_proj_single_ = single_.uniform("u_view_proj");
  view_proj_instanced_ = instanced_.uniform("u_view_proj");
}

ShadowMap::~ShadowMap() {
  glDeleteFramebuffers(1, &fbo_);
  glDeleteTextures(1, &depth_);
}

glm::mat4 ShadowMap::begin(int size, glm::vec3 focus, glm::vec3 to_sun) {
  if (size != size_) {
    if (!depth_) glGenTextures(1, &depth_);
    if (!fbo_) glGenFramebuffers(1, &fbo_);
    glBindTexture(GL_TEXTURE_2D, depth_);
    // Float depth: the software renderer compares it as it stands, with no unpacking per lookup.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Outside the map is lit: the lookup clamps to the edge, whose ring of
    // texels no caster reaches (see begin), which is cheaper per pixel than a border colour.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    size_ = size;
  }
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &saved_fbo_);
  glGetIntegerv(GL_VIEWPORT, saved_viewport_);

  // The sun's frame: looking down its rays, with an up that is never parallel to them.
  const glm::vec3 up = std::abs(to_sun.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  glm::mat4 view = glm::lookAt(glm::vec3(0), -to_sun, up);
  // Snap the focus to the texel grid in the sun's frame.
  const float texel = 2 * kReach / static_cast<float>(size);
  glm::vec3 f = glm::vec3(view * glm::vec4(focus, 1));
  f.x = std::floor(f.x / texel) * texel;
  f.y = std::floor(f.y / texel) * texel;
  const glm::mat4 proj = glm::ortho(f.x - kReach, f.x + kReach, f.y - kReach, f.y + kReach, -f.z - kDepth, -f.z + kDepth);
  const glm::mat4 view_proj = proj * view;

  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, size, size);
  scissor_was_on_ = glIsEnabled(GL_SCISSOR_TEST);
  glGetIntegerv(GL_SCISSOR_BOX, saved_scissor_);
  glDisable(GL_SCISSOR_TEST);
  glClear(GL_DEPTH_BUFFER_BIT);
  // The outermost texels stay at the far plane: what the lookup reads past the edge.
  glEnable(GL_SCISSOR_TEST);
  glScissor(1, 1, size - 2, size - 2);
  // Pushed back a little, so that a lit face does not shadow itself in stripes.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  single_.use();
  glUniformMatrix4fv(view_proj_single_, 1, GL_FALSE, glm::value_ptr(view_proj));
  instanced_.use();
  glUniformMatrix4fv(view_proj_instanced_, 1, GL_FALSE, glm::value_ptr(view_proj));
  return view_proj;
}

void ShadowMap::end() {
  glDisable(GL_POLYGON_OFFSET_FILL);
  glScissor(saved_scissor_[0], saved_scissor_[1], saved_scissor_[2], saved_scissor_[3]);
  if (!scissor_was_on_) glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(saved_fbo_));
  glViewport(saved_viewport_[0], saved_viewport_[1], saved_viewport_[2], saved_viewport_[3]);
}

}  // namespace nl::gl
