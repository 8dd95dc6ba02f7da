#pragma once
// The scene's shading: lit by the sun, faded into the fog, with or without a
// texture, for single meshes and for instanced scenery copies. Software GL
// pays for every pixel, so the light is worked out per vertex (the game's
// shapes are flat-faced: the same result) and only the fog's blend and the
// texture are left to each pixel. The fog goes by depth along the view, which
// interpolates exactly across any triangle, however large.
#include <array>
#include <memory>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/render/gl_program.hpp"

namespace nl::gl {

/// One variant with its uniform locations, looked up once.
struct LitProgram {
  LitProgram(bool instanced, bool textured);
  Program program;
  GLint model, normal_matrix, view_proj, color, to_sun, sun_color, ambient, camera, ahead, fog, fog_color, tex,
      uv_offset, uv_scale;
};

/// What every variant shares in a frame.
struct LitFrame {
  glm::mat4 view_proj{1};
  glm::vec3 to_sun{0, 1, 0}, sun_color{1}, ambient{0.35f}, camera{0}, ahead{0, 0, 1}, fog_color{0.5f};
  bool fog = false;
  float fog_start = 0, fog_end = 0;
};

class LitPrograms {
 public:
  LitPrograms();
  /// Sets the frame's uniforms on every variant; leaves none in use.
  void begin_frame(const LitFrame& f) const;
  const LitProgram& get(bool instanced, bool textured) const { return *variants_[(instanced ? 2 : 0) + (textured ? 1 : 0)]; }

 private:
  std::array<std::unique_ptr<LitProgram>, 4> variants_;
};

}  // namespace nl::gl
