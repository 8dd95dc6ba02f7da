#pragma once
// The sun's shadow map: the depth of what stands in the sun's way, seen along
// its rays over a square of land around where the camera looks. Orthographic,
// so a receiver's place in the map interpolates exactly across its triangles.
// The square moves in whole texels, so the shadows' edges hold still while
// the camera moves; past its edge nothing is shadowed.
#include <epoxy/gl.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/render/gl_program.hpp"

namespace nl::gl {

class ShadowMap {
 public:
  /// Half the side of the shadowed square, metres: the chase camera's view
  /// out to where the cars and trees are a few pixels tall.
  static constexpr float kReach = 35;
  /// How far the map reaches along the sun's rays on either side of the
  /// focus: the tallest scenery, and the sun low over a long shadow.
  static constexpr float kDepth = 120;

  ShadowMap();
  ~ShadowMap();
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;

  /// Aims the map at `focus` from the sun (`to_sun` of unit length), sized
  /// `size` texels square, binds it for drawing and clears it. Returns the
  /// world-to-map matrix; the caller draws the casters with `program(…)` and then calls end().
  glm::mat4 begin(int size, glm::vec3 focus, glm::vec3 to_sun);
  /// Restores the framebuffer, viewport and scissor that were set before begin().
  void end();
  /// The depth-only program, with its model matrix uniform (-1 for instanced copies).
  const Program& program(bool instanced) const { return instanced ? instanced_ : single_; }
  GLint model_uniform() const { return model_; }
  GLuint texture() const { return depth_; }

 private:
  Program single_, instanced_;
  GLint model_ = -1, view_proj_single_ = -1, view_proj_instanced_ = -1;
  GLuint fbo_ = 0, depth_ = 0;
  int size_ = 0;
  GLint saved_fbo_ = 0, saved_viewport_[4]{}, saved_scissor_[4]{};
  GLboolean scissor_was_on_ = GL_FALSE;
};

}  // namespace nl::gl
