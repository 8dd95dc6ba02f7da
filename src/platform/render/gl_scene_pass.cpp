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
#include "platform/vehicle/vehicle.hpp"

namespace nl::gl {
namespace {

// What the screen shows with no sky material: the game's dark backdrop.
constexpr Color kBackdrop{0.05f, 0.06f, 0.08f, 1};
// A mesh with no material draws in a light grey, like an unpainted model.
constexpr Color kUnpainted{0.8f, 0.8f, 0.8f, 1};
// With no sky material: an even grey light from all around.
constexpr glm::vec3 kPlainAmbient{0.35f};
// How much of the sky's and the land's colour lights a face turned to them.
constexpr float kSkyLight = 0.5f, kGroundLight = 0.6f;
// The shadowed square sits this far ahead of the camera, over what it looks at.
constexpr float kShadowAhead = ShadowMap::kReach * 0.7f;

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

ScenePass::ScenePass() {
  glGenSamplers(1, &sampler_);
  if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") || epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &max_anisotropy_);
}

ScenePass::~ScenePass() {
  glDeleteSamplers(1, &sampler_);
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

const ScenePass::Shape* ScenePass::shape(const std::string& name) {
  auto it = shapes_.find(name);
  if (it == shapes_.end()) {
    Shape s;
    if (auto data = primitive_mesh(name)) {
      s.single = std::make_unique<MeshBuffer>(*data);
      // Only closed shapes go as copies: whatever order they are drawn in, the
      // depth test shows the same (coplanar open ones need the walk's order).
      if (s.single->closed()) {
        s.buffers = std::make_unique<ShapeBuffers>(*data);
        s.copies = std::make_unique<MeshCopies>(*s.buffers);
      }
    } else {
      log::warnf("cannot draw mesh \"{}\": not a known shape", name);
    }
    it = shapes_.emplace(name, std::move(s)).first;
  }
  return it->second.single ? &it->second : nullptr;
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
  // With a sky, the colour the dome shows below the horizon: it stops short of the bottom.
  const Color clear = !sky ? kBackdrop : RenderSettings::fog ? RenderSettings::fog_color : sky->color2;
  glClearColor(clear.r, clear.g, clear.b, 1);
  view_.drawn = false;
  if (!camera) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }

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
  view_ = {true, view_proj, camera->object().right(), camera->object().up()};

  // The sun shines along its object's forward axis; with none set, from high
  // in front so that a scene is never black.
  glm::vec3 to_sun = glm::normalize(glm::vec3(0.3f, 1.0f, -0.5f));
  glm::vec3 sun_color{1, 1, 1};
  const Light* sun_light = RenderSettings::sun.get();
  if (sun_light && !sun_light->is_active_and_enabled()) sun_light = nullptr;
  if (sun_light) {
    to_sun = -sun_light->object().forward();
    sun_color = rgb(sun_light->color) * sun_light->intensity;
  }

  LitFrame frame;
  frame.view_proj = view_proj;
  frame.to_sun = to_sun;
  frame.sun_color = sun_color;
  // Hemisphere light: the sky's own colours from above, the land's bounce from below.
  frame.sky_ambient = sky ? (rgb(sky->color) + rgb(sky->color2)) * (0.5f * kSkyLight) : kPlainAmbient;
  frame.ground_ambient = sky ? rgb(sky->ground_color) * kGroundLight : kPlainAmbient;
  frame.camera = eye;
  frame.ahead = ahead;
  frame.fog = RenderSettings::fog;
  frame.fog_color = rgb(RenderSettings::fog_color);
  frame.fog_start = fog_start;
  frame.fog_end = fog_end;
  const bool shadowed = quality.shadow_map_size > 0;

  // What hides everything behind it can go first, nearest first, with no
  // blending; what lets the scene through is blended last, in the walk's order.
  auto opaque = [&](const Material* mat, Color unpainted) {
    if (!mat) return unpainted.a >= 1;
    if (mat->color.a < 1) return false;
    return mat->texture.empty() || textures.get(mat->texture).opaque || !textures.get(mat->texture).id;
  };
  // The variant for the material goes in use (if it is not already) with the material's uniforms set.
  const LitProgram* in_use = nullptr;
  auto paint = [&](bool instanced, const Material* mat, Color unpainted) -> const LitProgram& {
    GLuint tex = 0;
    if (mat && !mat->texture.empty()) tex = textures.get(mat->texture).id;
    const LitProgram& p = lit_.get(instanced, tex != 0, shadowed);
    if (in_use != &p) p.program.use();
    in_use = &p;
    const Color c = mat ? mat->color : unpainted;
    glUniform4f(p.color, c.r, c.g, c.b, c.a);
    const Color glow = mat ? mat->emission : Color{0, 0, 0, 1};
    glUniform3f(p.emission, glow.r, glow.g, glow.b);
    if (tex) {
      glBindTexture(GL_TEXTURE_2D, tex);
      glUniform2f(p.uv_offset, mat->main_texture_offset.x, mat->main_texture_offset.y);
      glUniform2f(p.uv_scale, mat->main_texture_scale.x, mat->main_texture_scale.y);
    }
    return p;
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
    bool casts = true;  // stands in the sun's way (what lies flat on the land does not)
    const MeshCopies* copies = nullptr;  // set: may be drawn with the other copies of its shape
  };
  std::vector<Draw> solid, see_through;
  const Sight sight(view_proj, eye, ahead, RenderSettings::fog, fog_end,
                    glm::determinant(glm::mat3(view)) < 0);
  // Shadow casters are gathered apart: the sun sees what the camera may not.
  std::vector<Draw> casters;
  const glm::vec3 flat_ahead = glm::length(glm::vec2(ahead.x, ahead.z)) > 0.01f
                                   ? glm::normalize(glm::vec3(ahead.x, 0, ahead.z))
                                   : glm::vec3(0, 0, 1);
  const glm::vec3 shadow_focus = glm::vec3(eye.x, 0, eye.z) + flat_ahead * kShadowAhead;
  auto add = [&](const MeshBuffer& m, const MeshCopies* copies, const glm::mat4& model, const Material* mat,
                 Color unpainted, bool casts) {
    const glm::vec3 centre = glm::vec3(model * glm::vec4(m.centre(), 1));
    const float radius = m.radius() * max_scale(model);
    const bool is_opaque = opaque(mat, unpainted);
    // Land bigger than the shadowed square itself is what shadows fall on.
    if (shadowed && casts && is_opaque && radius < ShadowMap::kReach)
      casters.push_back({&m, nullptr, model, mat, unpainted, 0, true, copies});
    if (!sight.sees(centre, radius)) return;
    const float reach = glm::distance(centre, eye) + radius;
    (is_opaque ? solid : see_through).push_back({&m, nullptr, model, mat, unpainted, reach, casts, copies});
  };

  roads_.drop_stale();
  scatters_.drop_stale();
  blobs_.clear();
  for (const auto& root : engine.roots()) {
    for_each_active(*root, [&](SceneObject& o) {
      if (const SceneryScatter* scatter = first_enabled<SceneryScatter>(o)) {
        const glm::vec4 b = scatters_.bounds(*scatter);
        const float reach = glm::distance(glm::vec3(b), eye) + b.w;
        solid.push_back({nullptr, scatter, glm::mat4(1), nullptr, kUnpainted, reach});
        see_through.push_back({nullptr, scatter, glm::mat4(1), nullptr, kUnpainted, reach});
        if (shadowed) casters.push_back({nullptr, scatter, glm::mat4(1), nullptr, kUnpainted, 0, true});
      }
      if (const RoadMesh* road = first_enabled<RoadMesh>(o)) {
        const glm::mat4 model = o.world_matrix();
        for (const RoadMeshes::Part& part : roads_.parts(*road))
          add(*part.mesh, nullptr, model, part.material, part.color, false);
      }
      if (!shadowed && first_enabled<VehicleController>(o)) blobs_.add(o);
      const MeshRenderer* mr = first_enabled<MeshRenderer>(o);
      if (!mr) return;
      const Shape* s = shape(mr->mesh);
      if (!s) return;
      add(*s->single, s->copies.get(), o.world_matrix(), mr->material().get(), kUnpainted, true);
    });
  }

  if (shadowed) {
    frame.light_view_proj = shadow_.begin(quality.shadow_map_size, shadow_focus, to_sun);
    frame.shadow_offset = 3 * ShadowMap::kReach / static_cast<float>(quality.shadow_map_size);
    // The sun's view: everything in the map's box, however far from the camera.
    const Sight sun_sight(frame.light_view_proj, shadow_focus + to_sun * ShadowMap::kDepth, -to_sun, false, 0, false);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    const Program& single = shadow_.program(false);
    // Depth alone: the order does not matter, so every copy of a shape goes in one call.
    std::map<const MeshCopies*, std::vector<Instance>> cast_copies;
    for (const Draw& c : casters) {
      if (c.scatter) {
        scatters_.draw(
            *c.scatter, sun_sight, quality.scenery_density, true,
            [&](const Material* mat) { return opaque(mat, kUnpainted); },
            [&](const Material*) { shadow_.program(true).use(); });
        continue;
      }
      const glm::vec3 centre = glm::vec3(c.model * glm::vec4(c.mesh->centre(), 1));
      if (!sun_sight.sees(centre, c.mesh->radius() * max_scale(c.model))) continue;
      if (c.copies) {
        cast_copies[c.copies].push_back(instance_of(c.model));
        continue;
      }
      single.use();
      glUniformMatrix4fv(shadow_.model_uniform(), 1, GL_FALSE, glm::value_ptr(c.model));
      c.mesh->draw();
    }
    if (!cast_copies.empty()) shadow_.program(true).use();
    for (const auto& [copies, seen] : cast_copies) copies->draw(seen);
    glFrontFace(GL_CCW);
    shadow_.end();
  }
  // Cleared only now: the software renderer would otherwise hand the clear to its
  // raster threads as a frame of its own when the shadow map's framebuffer is bound.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  lit_.begin_frame(frame);
  if (shadowed) {
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, shadow_.texture());
  }
  glActiveTexture(GL_TEXTURE0);
  set_filter(quality.texture_filter, quality.anisotropy);
  glBindSampler(0, sampler_);
  // Stable: shapes that end equally far keep the walk's order, as coplanar ones need.
  std::stable_sort(solid.begin(), solid.end(), [](const Draw& a, const Draw& b) { return a.reach < b.reach; });

  auto draw_one = [&](const Draw& d, bool solid_parts) {
    const LitProgram& p = paint(false, d.material, d.unpainted);
    const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(d.model)));
    glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(d.model));
    glUniformMatrix3fv(p.normal_matrix, 1, GL_FALSE, glm::value_ptr(normal_matrix));
    // A solid closed shape's far side is hidden by its near side: not drawn at all.
    const bool cull = solid_parts && d.mesh->closed();
    if (cull) {
      glEnable(GL_CULL_FACE);
      glFrontFace((glm::determinant(glm::mat3(d.model)) < 0) != sight.mirrors() ? GL_CW : GL_CCW);
    }
    d.mesh->draw();
    if (cull) glDisable(GL_CULL_FACE);
  };
  auto draw_scatter = [&](const Draw& d, bool solid_parts) {
    scatters_.draw(
        *d.scatter, sight, quality.scenery_density, solid_parts,
        [&](const Material* mat) { return opaque(mat, kUnpainted) == solid_parts; },
        [&](const Material* mat) { paint(true, mat, kUnpainted); });
  };
  // What shows through goes one by one in the walk's order, for the blending.
  auto draw_all = [&](const std::vector<Draw>& draws) {
    for (const Draw& d : draws) {
      if (d.scatter)
        draw_scatter(d, false);
      else
        draw_one(d, false);
    }
  };
  // Solid copies of a shape in one material (and one winding) go in one call,
  // where the nearest of them would have gone: closed and opaque, they show
  // the same in any order.
  struct Batch {
    const Draw* first;
    bool mirrored;
    std::vector<Instance> seen;
  };
  auto draw_solid = [&](const std::vector<Draw>& draws) {
    std::vector<Batch> batches;
    std::vector<std::size_t> order;  // a draw's index, or draws.size() + a batch's
    for (std::size_t i = 0; i < draws.size(); ++i) {
      const Draw& d = draws[i];
      if (!d.copies) {
        order.push_back(i);
        continue;
      }
      const bool mirrored = glm::determinant(glm::mat3(d.model)) < 0;
      auto same = [&](const Batch& b) {
        return b.first->copies == d.copies && b.first->material == d.material && b.mirrored == mirrored;
      };
      auto it = std::find_if(batches.begin(), batches.end(), same);
      if (it == batches.end()) {
        order.push_back(draws.size() + batches.size());
        batches.push_back({&d, mirrored, {}});
        it = batches.end() - 1;
      }
      it->seen.push_back(instance_of(d.model));
    }
    for (std::size_t k : order) {
      if (k < draws.size()) {
        if (draws[k].scatter)
          draw_scatter(draws[k], true);
        else
          draw_one(draws[k], true);
        continue;
      }
      const Batch& b = batches[k - draws.size()];
      if (b.seen.size() == 1) {
        draw_one(*b.first, true);
        continue;
      }
      paint(true, b.first->material, b.first->unpainted);
      glEnable(GL_CULL_FACE);
      glFrontFace(b.mirrored != sight.mirrors() ? GL_CW : GL_CCW);
      b.first->copies->draw(b.seen);
      glDisable(GL_CULL_FACE);
    }
  };

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  draw_solid(solid);
  blobs_.draw(view_proj, eye, ahead, fog_line(frame));
  in_use = nullptr;

  if (sky) {
    SkyLook look;
    look.zenith = rgb(sky->color);
    look.horizon = rgb(sky->color2);
    look.fog = RenderSettings::fog ? rgb(RenderSettings::fog_color) : look.horizon;
    if (!sky->texture.empty()) look.gradient = textures.get(sky->texture).id;
    look.to_sun = to_sun;
    look.sun_color = sun_color;
    if (sun_light && !sun_light->flare.empty()) look.sun_picture = textures.get(sun_light->flare).id;
    sky_.draw(view_proj, eye, near_clip, far_clip, look);
    in_use = nullptr;
  }

  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  draw_all(see_through);
  glFrontFace(GL_CCW);
  glBindSampler(0, 0);  // the UI's pictures keep their own filtering
  if (shadowed) {
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace nl::gl
