#pragma once
// The scene's shading: lit by the sun and by the sky above and the land
// below, faded into the fog, with or without a texture, with or without the
// sun's shadow map, for single meshes and for instanced scenery copies. Software GL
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
  LitProgram(bool instanced, bool textured, bool shadowed);
  Program program;
  GLint model, normal_matrix, view_proj, color, emission, to_sun, sun_color, sky_ambient, ground_ambient, camera,
      ahead, fog, fog_color, tex, uv_offset, uv_scale, light_view_proj, shadow_map, shadow_offset;
};

/// The texture unit the shadow map is bound to while the scene is drawn.
inline constexpr int kShadowUnit = 1;

/// What every variant shares in a frame.
struct LitFrame {
  glm::mat4 view_proj{1};
  glm::vec3 to_sun{0, 1, 0}, sun_color{1}, sky_ambient{0.35f}, ground_ambient{0.35f}, camera{0}, ahead{0, 0, 1},
      fog_color{0.5f};
  glm::mat4 light_view_proj{1};  // world to the shadow map's clip space
  float shadow_offset = 0;       // metres along the normal a receiver looks up the map (a texel or two)
  bool fog = false;
  float fog_start = 0, fog_end = 0;
};

/// The fog as the shaders take it: the share of a shape's own colour left at
/// depth d along the view is x - d * y, clamped to 0..1.
glm::vec2 fog_line(const LitFrame& f);

class LitPrograms {
 public:
  LitPrograms();
  /// Sets the frame's uniforms on every variant; leaves none in use.
  void begin_frame(const LitFrame& f) const;
  const LitProgram& get(bool instanced, bool textured, bool shadowed) const {
    return *variants_[(shadowed ? 4 : 0) + (instanced ? 2 : 0) + (textured ? 1 : 0)];
  }

 private:
  std::array<std::unique_ptr<LitProgram>, 8> variants_;
};

}  // namespace nl::gl
