/*
 * Builds the eight variants of one lit shader pair and feeds them the values that hold for a whole
 * frame. source() puts the chosen defines ahead of the shared bodies, LitProgram compiles the
 * result and records its uniform locations, and LitPrograms keeps the variants indexed by three
 * bits. begin_frame() has to run before a frame's draws; the caller then picks a variant with
 * get() and sets what differs per shape, such as colour, emission and, when not instanced, the
 * matrices.
 */
#include "platform/render/gl_lit_programs.hpp"

#include <string>

#include <glm/gtc/type_ptr.hpp>

namespace nl::gl {
namespace {

// A mesh's attributes are 0 position, 1 normal, 2 uv; an instanced copy
// brings its model and normal matrices in 3..9.
const char* kVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
#ifdef INSTANCED
layout(location = 3) in mat4 i_model;
layout(location = 7) in mat3 i_normal_matrix;
#define MODEL i_model
#define NORMAL_MATRIX i_normal_matrix
#else
uniform mat4 u_model;
uniform mat3 u_normal_matrix;
#define MODEL u_model
#define NORMAL_MATRIX u_normal_matrix
#endif
uniform mat4 u_view_proj;
uniform vec4 u_color;
uniform vec3 u_emission;
uniform vec3 u_to_sun;
uniform vec3 u_sun_color;
uniform vec3 u_sky_ambient;
uniform vec3 u_ground_ambient;
uniform vec3 u_camera;
uniform vec3 u_ahead;
uniform vec2 u_fog;  // the share of the shape's own colour left: x - depth * y, clamped
out vec3 v_base;  // what the shape shows in shadow: the sky's and the ground's light, and its own glow
out vec3 v_sun;   // what the sun adds where it reaches
out float v_fog;
#ifdef TEXTURED
out vec2 v_uv;
#endif
#ifdef SHADOWED
uniform mat4 u_light_view_proj;
uniform float u_shadow_offset;
out vec3 v_light;
#endif
void main() {
  vec4 w = MODEL * vec4(a_pos, 1.0);
  vec3 n = normalize(NORMAL_MATRIX * a_normal);
  // Light from the sky above and bounced off the land below, blended by how the face is turned.
  vec3 ambient = mix(u_ground_ambient, u_sky_ambient, n.y * 0.5 + 0.5);
  v_base = u_color.rgb * ambient + u_emission;
#ifdef SHADOWED
  // A face turned from the sun lies in its own shape's shadow.
  v_sun = u_color.rgb * u_sun_color * max(dot(n, u_to_sun), 0.0);
#else
  // Both faces lit alike: planes and open shapes are seen from either side.
  v_sun = u_color.rgb * u_sun_color * abs(dot(n, u_to_sun));
#endif
  v_fog = u_fog.x - dot(w.xyz - u_camera, u_ahead) * u_fog.y;
#ifdef TEXTURED
  v_uv = a_uv;
#endif
#ifdef SHADOWED
  // An orthographic light: the map's coordinates interpolate exactly across a triangle.
  // Looked up a little way out along the normal, so that a face does not shadow itself in stripes.
  v_light = (u_light_view_proj * (w + vec4(n * u_shadow_offset, 0.0))).xyz * 0.5 + 0.5;
#endif
  gl_Position = u_view_proj * w;
}
)";

// Shadow scales only the sun's share, so a shaded face keeps its ambient light and glow. Fog is
// mixed in last, after the texture, so distant textured shapes fade to the plain fog colour; alpha
// is left out of the fog.
const char* kFragment = R"(
in vec3 v_base;
in vec3 v_sun;
in float v_fog;
uniform vec4 u_color;
uniform vec3 u_fog_color;
#ifdef TEXTURED
in vec2 v_uv;
uniform sampler2D u_tex;
uniform vec2 u_uv_offset;
uniform vec2 u_uv_scale;
#endif
#ifdef SHADOWED
in vec3 v_light;
uniform sampler2DShadow u_shadow_map;
#endif
out vec4 o_color;
void main() {
#ifdef SHADOWED
  // One filtered comparison: the hardware blends the four nearest texels' answers, a soft edge for one tap.
  // A float map compares the depth unclamped: past its far side is lit, as in front of its near side.
  vec3 rgb = v_base + v_sun * texture(u_shadow_map, vec3(v_light.xy, min(v_light.z, 1.0)));
#else
  vec3 rgb = v_base + v_sun;
#endif
  float a = u_color.a;
#ifdef TEXTURED
  vec4 t = texture(u_tex, v_uv * u_uv_scale + u_uv_offset);
  rgb *= t.rgb;
  a *= t.a;
#endif
  o_color = vec4(mix(u_fog_color, rgb, clamp(v_fog, 0.0, 1.0)), a);
}
)";

// GLSL wants the version line before anything else, so the bodies carry none and the defines go
// between. Both stages must be built with the same flags, or an input such as v_uv or v_light
// would have no matching output.
std::string source(const char* body, bool instanced, bool textured, bool shadowed) {
  std::string s = "#version 330 core\n";
  if (instanced) s += "#define INSTANCED 1\n";
  if (textured) s += "#define TEXTURED 1\n";
  if (shadowed) s += "#define SHADOWED 1\n";
  return s + body;
}

}  // namespace

// Every name is looked up in every variant, including those its defines leave out. GL gives such
// uniforms the location -1, which begin_frame() tests for. The program member is declared first,
// so it is built before the lookups use it.
LitProgram::LitProgram(bool instanced, bool textured, bool shadowed)
    : program(source(kVertex, instanced, textured, shadowed).c_str(),
              source(kFragment, instanced, textured, shadowed).c_str()),
      model(program.uniform("u_model")),
      normal_matrix(program.uniform("u_normal_matrix")),
      view_proj(program.uniform("u_view_proj")),
      color(program.uniform("u_color")),
      emission(program.uniform("u_emission")),
      to_sun(program.uniform("u_to_sun")),
      sun_color(program.uniform("u_sun_color")),
      sky_ambient(program.uniform("u_sky_ambient")),
      ground_ambient(program.uniform("u_ground_ambient")),
      camera(program.uniform("u_camera")),
      ahead(program.uniform("u_ahead")),
      fog(program.uniform("u_fog")),
      fog_color(program.uniform("u_fog_color")),
      tex(program.uniform("u_tex")),
      uv_offset(program.uniform("u_uv_offset")),
      uv_scale(program.uniform("u_uv_scale")),
      light_view_proj(program.uniform("u_light_view_proj")),
      shadow_map(program.uniform("u_shadow_map")),
      shadow_offset(program.uniform("u_shadow_offset")) {}

LitPrograms::LitPrograms() {
  // The bits must agree with get(): 1 is textured, 2 instanced, 4 shadowed. For i = 5 this builds
  // a textured, shadowed, single-mesh program, and get(false, true, true) reads slot 4 + 0 + 1.
  for (int i = 0; i < 8; ++i)
    variants_[static_cast<std::size_t>(i)] = std::make_unique<LitProgram>((i & 2) != 0, (i & 1) != 0, (i & 4) != 0);
}

glm::vec2 fog_line(const LitFrame& f) {
  // Linear fog: all of the colour up to its start, none past its end. No fog: all of it everywhere.
  if (!f.fog) return {1, 0};
  // Fog from 50 to 250 has a span of 200 and gives {1.25, 0.005}: the share left is 1 at depth 50,
  // 0.5 at 150 and 0 at 250. The lower limit avoids dividing by zero, and an end at or before the
  // start becomes a near-sudden step at the end.
  const float span = f.fog_end - f.fog_start > 0.001f ? f.fog_end - f.fog_start : 0.001f;
  return {f.fog_end / span, 1 / span};
}

// Uniform values belong to each program object and outlast a switch to another, so setting them
// once here serves every later draw of the frame.
void LitPrograms::begin_frame(const LitFrame& f) const {
  const glm::vec2 fog = fog_line(f);
  for (const auto& v : variants_) {
    v->program.use();
    glUniformMatrix4fv(v->view_proj, 1, GL_FALSE, glm::value_ptr(f.view_proj));
    glUniform3fv(v->to_sun, 1, glm::value_ptr(f.to_sun));
    glUniform3fv(v->sun_color, 1, glm::value_ptr(f.sun_color));
    glUniform3fv(v->sky_ambient, 1, glm::value_ptr(f.sky_ambient));
    glUniform3fv(v->ground_ambient, 1, glm::value_ptr(f.ground_ambient));
    glUniform3fv(v->camera, 1, glm::value_ptr(f.camera));
    glUniform3fv(v->ahead, 1, glm::value_ptr(f.ahead));
    glUniform2fv(v->fog, 1, glm::value_ptr(fog));
    glUniform3fv(v->fog_color, 1, glm::value_ptr(f.fog_color));
    if (v->tex >= 0) glUniform1i(v->tex, 0);
    // The shadow map needs a unit of its own. Samplers start at unit 0, and GL refuses to draw
    // when a sampler2D and a sampler2DShadow in one program share a unit.
    if (v->shadow_map >= 0) glUniform1i(v->shadow_map, kShadowUnit);
    if (v->light_view_proj >= 0) glUniformMatrix4fv(v->light_view_proj, 1, GL_FALSE, glm::value_ptr(f.light_view_proj));
    if (v->shadow_offset >= 0) glUniform1f(v->shadow_offset, f.shadow_offset);
  }
  glUseProgram(0);
}

}  // namespace nl::gl
