#include "platform/render/gl_scene_pass.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/render/gl_sight.hpp"
#include "platform/render/primitive_mesh.hpp"
#include "platform/render/quality_levels.hpp"
#include "platform/render/scene_settings.hpp"

namespace nl::gl {
namespace {

const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_model;
uniform mat3 u_normal_matrix;
uniform mat4 u_view_proj;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
void main() {
  vec4 w = u_model * vec4(a_pos, 1.0);
  v_world = w.xyz;
  v_normal = u_normal_matrix * a_normal;
  v_uv = a_uv;
  gl_Position = u_view_proj * w;
}
)";

const char* kLitFragment = R"(#version 330 core
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
uniform vec4 u_color;
uniform int u_textured;
uniform sampler2D u_tex;
uniform vec2 u_uv_offset;
uniform vec2 u_uv_scale;
uniform vec3 u_to_sun;
uniform vec3 u_sun_color;
uniform vec3 u_ambient;
uniform vec3 u_camera;
uniform int u_fog;
uniform vec3 u_fog_color;
uniform vec2 u_fog_range;
out vec4 o_color;
void main() {
  vec4 base = u_color;
  if (u_textured == 1) base *= texture(u_tex, v_uv * u_uv_scale + u_uv_offset);
  vec3 n = normalize(v_normal);
  // Both faces lit alike: planes and open shapes are seen from either side.
  float lambert = abs(dot(n, u_to_sun));
  vec3 rgb = base.rgb * (u_ambient + u_sun_color * lambert);
  if (u_fog == 1) {
    float d = distance(v_world, u_camera);
    float f = clamp((u_fog_range.y - d) / max(u_fog_range.y - u_fog_range.x, 0.001), 0.0, 1.0);
    rgb = mix(u_fog_color, rgb, f);
  }
  o_color = vec4(rgb, base.a);
}
)";

// One triangle over the whole screen at the far plane, drawn after the
// opaque shapes so that only the pixels nothing covers pay for it. Each
// pixel's view ray picks the sky's colour between the horizon and the zenith;
// the ray from the eye is linear across the screen, so the corners' rays
// interpolate exactly and only its length is left to each pixel.
const char* kSkyVertex = R"(#version 330 core
uniform mat4 u_inv_view_proj;
out vec3 v_ray;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vec4 a = u_inv_view_proj * vec4(p, -1.0, 1.0);
  vec4 b = u_inv_view_proj * vec4(p, 1.0, 1.0);
  v_ray = b.xyz / b.w - a.xyz / a.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 330 core
in vec3 v_ray;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
out vec4 o_color;
void main() {
  float y = v_ray.y * inversesqrt(dot(v_ray, v_ray));
  vec3 sky = mix(u_horizon, u_zenith, pow(clamp(y, 0.0, 1.0), 0.6));
  // Below the horizon the ground colour is the horizon's, a little darker.
  if (y < 0.0) sky = u_horizon * mix(1.0, 0.8, clamp(-y * 4.0, 0.0, 1.0));
  o_color = vec4(sky, 1.0);
}
)";

// What the screen shows with no sky material: the game's dark backdrop.
constexpr Color kBackdrop{0.05f, 0.06f, 0.08f, 1};
// A mesh with no material draws in a light grey, like an unpainted model.
constexpr Color kUnpainted{0.8f, 0.8f, 0.8f, 1};

glm::vec3 rgb(Color c) { return {c.r, c.g, c.b}; }

float max_scale(const glm::mat4& model) {
  return std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])), glm::length(glm::vec3(model[2]))});
}

template <class T>
T* first_enabled(SceneObject& o) {
  for (const auto& c : o.components())
    if (auto* t = dynamic_cast<T*>(c.get()); t && t->enabled() && !t->destroy_pending()) return t;
  return nullptr;
}

void for_each_active(SceneObject& o, const std::function<void(SceneObject&)>& fn) {
  if (!o.active_self()) return;
  fn(o);
  for (const auto& ch : o.children()) for_each_active(*ch, fn);
}

// Cameras look along their +z with +x to the right of the screen; GL eye
// space looks along -z, so the forward axis is turned around.
glm::mat4 view_matrix(const SceneObject& cam) {
  glm::mat4 pose = glm::translate(glm::mat4(1), cam.world_position()) * glm::mat4_cast(cam.world_rotation());
  return glm::scale(glm::mat4(1), {1, 1, -1}) * glm::inverse(pose);
}

}  // namespace

ScenePass::ScenePass() : lit_(kLitVertex, kLitFragment), sky_(kSkyVertex, kSkyFragment), scatters_(kLitFragment) {
  glGenVertexArrays(1, &sky_vao_);
  glGenSamplers(1, &sampler_);
  if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") || epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &max_anisotropy_);
}

ScenePass::~ScenePass() {
  glDeleteSamplers(1, &sampler_);
  glDeleteVertexArrays(1, &sky_vao_);
}

void ScenePass::set_filter(TextureFilter filter, int anisotropy) {
  const int key = static_cast<int>(filter) * 100 + anisotropy;
  if (key == filter_key_) return;
  filter_key_ = key;
  const GLint min = filter == TextureFilter::Bilinear    ? GL_LINEAR
                    : filter == TextureFilter::Mipmapped ? GL_LINEAR_MIPMAP_NEAREST
                                                         : GL_LINEAR_MIPMAP_LINEAR;
  glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, min);
  glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_REPEAT);
  if (max_anisotropy_ >= 1) {
    const float a = filter == TextureFilter::Anisotropic ? std::min(static_cast<float>(anisotropy), max_anisotropy_) : 1.0f;
    glSamplerParameterf(sampler_, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::max(a, 1.0f));
  }
}

const MeshBuffer* ScenePass::mesh(const std::string& name) {
  auto it = meshes_.find(name);
  if (it == meshes_.end()) {
    auto data = primitive_mesh(name);
    if (!data) log::warnf("cannot draw mesh \"{}\": not a known shape", name);
    it = meshes_.emplace(name, data ? std::make_unique<MeshBuffer>(*data) : nullptr).first;
  }
  return it->second.get();
}

void ScenePass::draw(Engine& engine, glm::vec2 size, TextureCache& textures) {
  Camera* camera = nullptr;
  for (const auto& root : engine.roots()) {
    if (camera) break;
    for_each_active(*root, [&](SceneObject& o) {
      if (!camera) camera = first_enabled<Camera>(o);
    });
  }
  const Material* sky = RenderSettings::skybox.get();
  const Color clear = sky ? sky->color2 : kBackdrop;
  glClearColor(clear.r, clear.g, clear.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!camera) return;

  const QualityLevel& quality = quality_level(QualitySettings::level);
  const float aspect = size.y > 0 ? size.x / size.y : 1;
  const float near_clip = std::max(camera->near_clip_plane, 0.01f);
  const float far_clip = std::max(camera->far_clip_plane * quality.draw_distance, near_clip + 0.01f);
  const float fog_start = RenderSettings::fog_start * quality.draw_distance;
  const float fog_end = RenderSettings::fog_end * quality.draw_distance;
  const glm::mat4 proj = glm::perspective(glm::radians(camera->field_of_view), aspect, near_clip, far_clip);
  const glm::mat4 view = view_matrix(camera->object());
  const glm::mat4 view_proj = proj * view;
  const glm::vec3 eye = camera->object().world_position();
  const glm::vec3 ahead = camera->object().forward();

  // The sun shines along its object's forward axis; with none set, from high
  // in front so that a scene is never black.
  glm::vec3 to_sun = glm::normalize(glm::vec3(0.3f, 1.0f, -0.5f));
  glm::vec3 sun_color{1, 1, 1};
  if (const Light* sun = RenderSettings::sun.get(); sun && sun->is_active_and_enabled()) {
    to_sun = -sun->object().forward();
    sun_color = rgb(sun->color) * sun->intensity;
  }
  const glm::vec3 ambient = sky ? (rgb(sky->color) + rgb(sky->color2)) * 0.2f : glm::vec3(0.35f);

  // Scatters shade as every other mesh does: both programs get the same light and fog.
  for (const Program* p : {&scatters_.program(), static_cast<const Program*>(&lit_)}) {
    p->use();
    glUniformMatrix4fv(p->uniform("u_view_proj"), 1, GL_FALSE, glm::value_ptr(view_proj));
    glUniform3fv(p->uniform("u_to_sun"), 1, glm::value_ptr(to_sun));
    glUniform3fv(p->uniform("u_sun_color"), 1, glm::value_ptr(sun_color));
    glUniform3fv(p->uniform("u_ambient"), 1, glm::value_ptr(ambient));
    glUniform3fv(p->uniform("u_camera"), 1, glm::value_ptr(eye));
    glUniform1i(p->uniform("u_fog"), RenderSettings::fog ? 1 : 0);
    glUniform3fv(p->uniform("u_fog_color"), 1, glm::value_ptr(rgb(RenderSettings::fog_color)));
    glUniform2f(p->uniform("u_fog_range"), fog_start, fog_end);
    glUniform1i(p->uniform("u_tex"), 0);
  }
  glActiveTexture(GL_TEXTURE0);
  set_filter(quality.texture_filter, quality.anisotropy);
  glBindSampler(0, sampler_);

  // What hides everything behind it can go first, nearest first, with no
  // blending; what lets the scene through is blended last, in the walk's order.
  auto opaque = [&](const Material* mat, Color unpainted) {
    if (!mat) return unpainted.a >= 1;
    if (mat->color.a < 1) return false;
    return mat->texture.empty() || textures.get(mat->texture).opaque || !textures.get(mat->texture).id;
  };
  auto paint = [&](const Program& p, const Material* mat, Color unpainted) {
    const Color c = mat ? mat->color : unpainted;
    glUniform4f(p.uniform("u_color"), c.r, c.g, c.b, c.a);
    GLuint tex = 0;
    if (mat && !mat->texture.empty()) tex = textures.get(mat->texture).id;
    glUniform1i(p.uniform("u_textured"), tex ? 1 : 0);
    if (tex) {
      glBindTexture(GL_TEXTURE_2D, tex);
      glUniform2f(p.uniform("u_uv_offset"), mat->main_texture_offset.x, mat->main_texture_offset.y);
      glUniform2f(p.uniform("u_uv_scale"), mat->main_texture_scale.x, mat->main_texture_scale.y);
    }
  };

  // A mesh, or with no mesh a scatter; `reach` is how far from the eye the
  // shape may end, so big shapes (the ground) come after what stands on them.
  struct Draw {
    const MeshBuffer* mesh = nullptr;
    const SceneryScatter* scatter = nullptr;
    glm::mat4 model{1};
    const Material* material = nullptr;
    Color unpainted;
    float reach = 0;
  };
  std::vector<Draw> solid, see_through;
  const Sight sight(view_proj, eye, ahead, RenderSettings::fog, fog_end,
                    glm::determinant(glm::mat3(view)) < 0);
  auto add = [&](const MeshBuffer& m, const glm::mat4& model, const Material* mat, Color unpainted) {
    const glm::vec3 centre = glm::vec3(model * glm::vec4(m.centre(), 1));
    const float radius = m.radius() * max_scale(model);
    if (!sight.sees(centre, radius)) return;
    const float reach = glm::distance(centre, eye) + radius;
    (opaque(mat, unpainted) ? solid : see_through).push_back({&m, nullptr, model, mat, unpainted, reach});
  };

  roads_.drop_stale();
  scatters_.drop_stale();
  for (const auto& root : engine.roots()) {
    for_each_active(*root, [&](SceneObject& o) {
      if (const SceneryScatter* scatter = first_enabled<SceneryScatter>(o)) {
        const glm::vec4 b = scatters_.bounds(*scatter);
        const float reach = glm::distance(glm::vec3(b), eye) + b.w;
        solid.push_back({nullptr, scatter, glm::mat4(1), nullptr, kUnpainted, reach});
        see_through.push_back({nullptr, scatter, glm::mat4(1), nullptr, kUnpainted, reach});
      }
      if (const RoadMesh* road = first_enabled<RoadMesh>(o)) {
        const glm::mat4 model = o.world_matrix();
        for (const RoadMeshes::Part& part : roads_.parts(*road)) add(*part.mesh, model, part.material, part.color);
      }
      const MeshRenderer* mr = first_enabled<MeshRenderer>(o);
      if (!mr) return;
      const MeshBuffer* m = mesh(mr->mesh);
      if (!m) return;
      const glm::mat4 model = o.world_matrix();
      add(*m, model, mr->material().get(), kUnpainted);
    });
  }
  // Stable: shapes that end equally far keep the walk's order, as coplanar ones need.
  std::stable_sort(solid.begin(), solid.end(), [](const Draw& a, const Draw& b) { return a.reach < b.reach; });

  auto draw_all = [&](const std::vector<Draw>& draws, bool solid_parts) {
    const Program* in_use = nullptr;
    auto use = [&](const Program& p) {
      if (in_use != &p) p.use();
      in_use = &p;
    };
    for (const Draw& d : draws) {
      if (d.scatter) {
        use(scatters_.program());
        scatters_.draw(
            *d.scatter, sight, quality.scenery_density, solid_parts, [&](const Material* mat) { return opaque(mat, kUnpainted) == solid_parts; },
            [&](const Material* mat) { paint(scatters_.program(), mat, kUnpainted); });
        continue;
      }
      use(lit_);
      const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(d.model)));
      glUniformMatrix4fv(lit_.uniform("u_model"), 1, GL_FALSE, glm::value_ptr(d.model));
      glUniformMatrix3fv(lit_.uniform("u_normal_matrix"), 1, GL_FALSE, glm::value_ptr(normal_matrix));
      paint(lit_, d.material, d.unpainted);
      // A solid closed shape's far side is hidden by its near side: not drawn at all.
      const bool cull = solid_parts && d.mesh->closed();
      if (cull) {
        glEnable(GL_CULL_FACE);
        glFrontFace((glm::determinant(glm::mat3(d.model)) < 0) != sight.mirrors() ? GL_CW : GL_CCW);
      }
      d.mesh->draw();
      if (cull) glDisable(GL_CULL_FACE);
    }
  };

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  draw_all(solid, true);

  if (sky) {
    // Only where nothing was drawn: the depth there is still the cleared far plane.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    sky_.use();
    glUniformMatrix4fv(sky_.uniform("u_inv_view_proj"), 1, GL_FALSE, glm::value_ptr(glm::inverse(view_proj)));
    glUniform3fv(sky_.uniform("u_zenith"), 1, glm::value_ptr(rgb(sky->color)));
    glUniform3fv(sky_.uniform("u_horizon"), 1, glm::value_ptr(rgb(sky->color2)));
    glBindVertexArray(sky_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
  }

  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  draw_all(see_through, false);
  glFrontFace(GL_CCW);
  glBindSampler(0, 0);  // the UI's pictures keep their own filtering
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace nl::gl
