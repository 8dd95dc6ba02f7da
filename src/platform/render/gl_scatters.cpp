#include "platform/render/gl_scatters.hpp"

#include <algorithm>
#include <cstddef>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include "platform/engine/log.hpp"
#include "platform/engine/object.hpp"
#include "platform/render/primitive_mesh.hpp"

namespace nl::gl {
namespace {

// The scene pass's vertex stage with the model and normal matrices taken per
// instance. A copy wholly behind the eye or wholly past the fog's end is left
// out, as the pass leaves out such meshes: its vertices all land outside the
// clip volume, so none of its triangles is drawn.
const char* kScatterVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in mat4 i_model;
layout(location = 7) in mat3 i_normal_matrix;
layout(location = 10) in vec4 i_bounds;
uniform mat4 u_view_proj;
uniform vec3 u_camera;
uniform vec3 u_ahead;
uniform int u_fog;
uniform vec2 u_fog_range;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
void main() {
  vec3 to = i_bounds.xyz - u_camera;
  bool hidden = dot(to, u_ahead) < -i_bounds.w || (u_fog == 1 && length(to) - i_bounds.w > u_fog_range.y);
  vec4 w = i_model * vec4(a_pos, 1.0);
  v_world = w.xyz;
  v_normal = i_normal_matrix * a_normal;
  v_uv = a_uv;
  gl_Position = hidden ? vec4(0.0, 0.0, 2.0, 1.0) : u_view_proj * w;
}
)";

// Per instance: the model matrix, the normal matrix, then the bounding sphere.
struct Instance {
  glm::mat4 model;
  glm::mat3 normal_matrix;
  glm::vec4 bounds;
};

/// A mesh renderer of the prefab with its pose relative to the prefab's root.
struct PrefabPart {
  const MeshRenderer* renderer;
  glm::mat4 pose;
};

void collect_parts(const SceneObject& o, const glm::mat4& pose, std::vector<PrefabPart>& out) {
  for (const auto& c : o.components())
    if (auto* mr = dynamic_cast<const MeshRenderer*>(c.get()); mr && !mr->destroy_pending()) out.push_back({mr, pose});
  for (const auto& ch : o.children())
    if (ch->active_self() && !ch->destroy_pending()) collect_parts(*ch, pose * ch->transform.local_matrix(), out);
}

}  // namespace

struct Scatters::Geometry {
  GLuint vbo = 0, ebo = 0;
  GLsizei count = 0;
  float radius = 0;  // how far the shape reaches from its origin, before scaling

  explicit Geometry(const MeshData& m) : count(static_cast<GLsizei>(m.indices.size())) {
    for (const auto& v : m.vertices) radius = std::max(radius, glm::length(v.position));
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ebo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(MeshVertex)), m.vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_COPY_WRITE_BUFFER, ebo);
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(unsigned)),
                 m.indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  }
  ~Geometry() {
    glDeleteBuffers(1, &ebo);
    glDeleteBuffers(1, &vbo);
  }
  Geometry(const Geometry&) = delete;
  Geometry& operator=(const Geometry&) = delete;
};

struct Scatters::Part {
  Ref<const MeshRenderer> renderer;
  GLuint vao = 0, instances = 0;
  GLsizei index_count = 0, instance_count = 0;

  Part(const MeshRenderer& mr, const Geometry& g, const std::vector<Instance>& data)
      : renderer(mr), index_count(g.count), instance_count(static_cast<GLsizei>(data.size())) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &instances);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(Instance)), data.data(),
                 GL_STATIC_DRAW);
    const auto istride = static_cast<GLsizei>(sizeof(Instance));
    auto per_instance = [&](GLuint loc, GLint size, std::size_t offset) {
      glEnableVertexAttribArray(loc);
      glVertexAttribPointer(loc, size, GL_FLOAT, GL_FALSE, istride, reinterpret_cast<void*>(offset));
      glVertexAttribDivisor(loc, 1);
    };
    for (GLuint col = 0; col < 4; ++col)
      per_instance(3 + col, 4, offsetof(Instance, model) + col * sizeof(glm::vec4));
    for (GLuint col = 0; col < 3; ++col)
      per_instance(7 + col, 3, offsetof(Instance, normal_matrix) + col * sizeof(glm::vec3));
    per_instance(10, 4, offsetof(Instance, bounds));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
  ~Part() {
    glDeleteBuffers(1, &instances);
    glDeleteVertexArrays(1, &vao);
  }
  Part(const Part&) = delete;
  Part& operator=(const Part&) = delete;
};

Scatters::Scatters(const char* lit_fragment) : program_(kScatterVertex, lit_fragment) {}

Scatters::~Scatters() = default;

const Scatters::Geometry* Scatters::geometry(const std::string& mesh) {
  auto it = geometry_.find(mesh);
  if (it == geometry_.end()) {
    auto data = primitive_mesh(mesh);
    if (!data) log::warnf("cannot draw mesh \"{}\": not a known shape", mesh);
    it = geometry_.emplace(mesh, data ? std::make_unique<Geometry>(*data) : nullptr).first;
  }
  return it->second.get();
}

void Scatters::build(Cached& c, const SceneryScatter& scatter) {
  c.owner = Ref<const SceneryScatter>(scatter);
  c.prefab = Ref<const SceneObject>(scatter.prefab.get());
  c.placements = scatter.placements;
  c.frame = scatter.object().world_matrix();
  c.parts.clear();
  if (!c.prefab || c.placements.empty()) return;
  std::vector<PrefabPart> parts;
  collect_parts(*c.prefab.get(), glm::mat4(1), parts);
  std::vector<glm::mat4> placed;
  placed.reserve(c.placements.size());
  for (const ScatterPlacement& p : c.placements) placed.push_back(c.frame * p.local_matrix());
  std::vector<Instance> data(placed.size());
  for (const PrefabPart& part : parts) {
    const Geometry* g = geometry(part.renderer->mesh);
    if (!g) continue;
    for (std::size_t i = 0; i < placed.size(); ++i) {
      const glm::mat4 model = placed[i] * part.pose;
      const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                    glm::length(glm::vec3(model[2]))});
      data[i] = {model, glm::transpose(glm::inverse(glm::mat3(model))), glm::vec4(glm::vec3(model[3]), g->radius * scale)};
    }
    c.parts.push_back(std::make_unique<Part>(*part.renderer, *g, data));
  }
}

void Scatters::draw(const SceneryScatter& scatter, const std::function<void(const Material*)>& paint) {
  Cached& c = cache_[&scatter];
  if (c.owner.get() != &scatter || c.prefab.get() != scatter.prefab.get() || c.placements != scatter.placements ||
      c.frame != scatter.object().world_matrix())
    build(c, scatter);
  for (const auto& part : c.parts) {
    const MeshRenderer* mr = part->renderer.get();
    if (!mr || !mr->enabled()) continue;
    paint(mr->material().get());
    glBindVertexArray(part->vao);
    glDrawElementsInstanced(GL_TRIANGLES, part->index_count, GL_UNSIGNED_INT, nullptr, part->instance_count);
  }
}

void Scatters::drop_stale() { std::erase_if(cache_, [](const auto& kv) { return !kv.second.owner; }); }

}  // namespace nl::gl
