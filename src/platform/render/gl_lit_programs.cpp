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
uniform vec3 u_to_sun;
uniform vec3 u_sun_color;
uniform vec3 u_ambient;
uniform vec3 u_camera;
uniform vec3 u_ahead;
uniform vec2 u_fog;  // the share of the shape's own colour left: x - depth * y, clamped
out vec3 v_rgb;
out float v_fog;
#ifdef TEXTURED
out vec2 v_uv;
#endif
void main() {
  vec4 w = MODEL * vec4(a_pos, 1.0);
  vec3 n = normalize(NORMAL_MATRIX * a_normal);
  // Both faces lit alike: planes and open shapes are seen from either side.
  v_rgb = u_color.rgb * (u_ambient + u_sun_color * abs(dot(n, u_to_sun)));
  v_fog = u_fog.x - dot(w.xyz - u_camera, u_ahead) * u_fog.y;
#ifdef TEXTURED
  v_uv = a_uv;
#endif
  gl_Position = u_view_proj * w;
}
)";

const char* kFragment = R"(
in vec3 v_rgb;
in float v_fog;
uniform vec4 u_color;
uniform vec3 u_fog_color;
#ifdef TEXTURED
in vec2 v_uv;
uniform sampler2D u_tex;
uniform vec2 u_uv_offset;
uniform vec2 u_uv_scale;
#endif
out vec4 o_color;
void main() {
  vec3 rgb = v_rgb;
  float a = u_color.a;
#ifdef TEXTURED
  vec4 t = texture(u_tex, v_uv * u_uv_scale + u_uv_offset);
  rgb *= t.rgb;
  a *= t.a;
#endif
  o_color = vec4(mix(u_fog_color, rgb, clamp(v_fog, 0.0, 1.0)), a);
}
)";

std::string source(const char* body, bool instanced, bool textured) {
  std::string s = "#version 330 core\n";
  if (instanced) s += "#define INSTANCED 1\n";
  if (textured) s += "#define TEXTURED 1\n";
  return s + body;
}

}  // namespace

LitProgram::LitProgram(bool instanced, bool textured)
    : program(source(kVertex, instanced, textured).c_str(), source(kFragment, instanced, textured).c_str()),
      model(program.uniform("u_model")),
      normal_matrix(program.uniform("u_normal_matrix")),
      view_proj(program.uniform("u_view_proj")),
      color(program.uniform("u_color")),
      to_sun(program.uniform("u_to_sun")),
      sun_color(program.uniform("u_sun_color")),
      ambient(program.uniform("u_ambient")),
      camera(program.uniform("u_camera")),
      ahead(program.uniform("u_ahead")),
      fog(program.uniform("u_fog")),
      fog_color(program.uniform("u_fog_color")),
      tex(program.uniform("u_tex")),
      uv_offset(program.uniform("u_uv_offset")),
      uv_scale(program.uniform("u_uv_scale")) {}

LitPrograms::LitPrograms() {
  for (int i = 0; i < 4; ++i) variants_[static_cast<std::size_t>(i)] = std::make_unique<LitProgram>(i >= 2, i % 2 == 1);
}

void LitPrograms::begin_frame(const LitFrame& f) const {
  // Linear fog: all of the colour up to its start, none past its end. No fog: all of it everywhere.
  glm::vec2 fog{1, 0};
  if (f.fog) {
    const float span = f.fog_end - f.fog_start > 0.001f ? f.fog_end - f.fog_start : 0.001f;
    fog = {f.fog_end / span, 1 / span};
  }
  for (const auto& v : variants_) {
    v->program.use();
    glUniformMatrix4fv(v->view_proj, 1, GL_FALSE, glm::value_ptr(f.view_proj));
    glUniform3fv(v->to_sun, 1, glm::value_ptr(f.to_sun));
    glUniform3fv(v->sun_color, 1, glm::value_ptr(f.sun_color));
    glUniform3fv(v->ambient, 1, glm::value_ptr(f.ambient));
    glUniform3fv(v->camera, 1, glm::value_ptr(f.camera));
    glUniform3fv(v->ahead, 1, glm::value_ptr(f.ahead));
    glUniform2fv(v->fog, 1, glm::value_ptr(fog));
    glUniform3fv(v->fog_color, 1, glm::value_ptr(f.fog_color));
    if (v->tex >= 0) glUniform1i(v->tex, 0);
  }
  glUseProgram(0);
}

}  // namespace nl::gl
