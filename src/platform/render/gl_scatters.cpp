#include "platform/render/gl_scatters.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include "platform/engine/log.hpp"
#include "platform/engine/object.hpp"
#include "platform/render/gl_mesh_copies.hpp"
#include "platform/render/primitive_mesh.hpp"

namespace nl::gl {
namespace {

/// A mesh renderer of the prefab with its pose relative to the prefab's root.
struct PrefabPart {
  const MeshRenderer* renderer;
  glm::mat4 pose;
};

// Placement i's place in the order in which a thinned scatter drops copies:
// the golden ratio's multiples spread any share of them evenly along the list.
float thinning_rank(std::size_t i) {
  const double r = static_cast<double>(i) * 0.6180339887498949;
  return static_cast<float>(r - std::floor(r));
}

void collect_parts(const SceneObject& o, const glm::mat4& pose, std::vector<PrefabPart>& out) {
  for (const auto& c : o.components())
    if (auto* mr = dynamic_cast<const MeshRenderer*>(c.get()); mr && !mr->destroy_pending()) out.push_back({mr, pose});
  for (const auto& ch : o.children())
    if (ch->active_self() && !ch->destroy_pending()) collect_parts(*ch, pose * ch->transform.local_matrix(), out);
}

// A copy whose bounding sphere looks smaller than this share of its distance
// is drawn with the next coarser detail of its shape: about 16 and 5 pixels'
// radius at 720 lines and a 60 degree view.
constexpr float kCoarserBelow[kMeshDetails - 1] = {1.0f / 40, 1.0f / 120};

int detail_for(float radius, float distance) {
  int d = 0;
  while (d < kMeshDetails - 1 && radius < distance * kCoarserBelow[d]) ++d;
  return d;
}

}  // namespace

struct Scatters::Geometry {
  std::vector<std::unique_ptr<ShapeBuffers>> details;  // finest first
  float radius = 0;  // how far the shape reaches from its origin, before scaling
  bool closed = false;

  explicit Geometry(const std::string& mesh, const MeshData& finest) : closed(closed_outward(finest)) {
    for (const auto& v : finest.vertices) radius = std::max(radius, glm::length(v.position));
    details.push_back(std::make_unique<ShapeBuffers>(finest));
    for (int d = 1; d < kMeshDetails; ++d) {
      auto coarser = primitive_mesh(mesh, d);
      // A coarser copy that would show its inside must not lose its far side: keep the finer one.
      if (!coarser || closed != closed_outward(*coarser)) break;
      details.push_back(std::make_unique<ShapeBuffers>(*coarser));
    }
  }
};

struct Scatters::Part {
  /// The copies of one detail level: their own vertex array and instance buffer.
  struct Level {
    std::unique_ptr<MeshCopies> copies;
    std::vector<Instance> seen;  // this frame's, nearest first
  };
  Ref<const MeshRenderer> renderer;
  std::vector<Level> levels;
  bool closed = false;
  int handedness = 0;  // +1: every copy keeps the shape's winding, -1: every copy mirrors it, 0: mixed
  std::vector<Instance> all;
  std::vector<glm::vec4> bounds;  // each copy's world sphere
  std::vector<std::pair<float, std::size_t>> order;  // this frame's seen copies, by distance

  Part(const MeshRenderer& mr, const Geometry& g, std::vector<Instance> data, std::vector<glm::vec4> spheres)
      : renderer(mr), closed(g.closed), all(std::move(data)), bounds(std::move(spheres)) {
    int kept = 0, mirrored = 0;
    for (const Instance& i : all) (glm::determinant(glm::mat3(i.model)) < 0 ? mirrored : kept) = 1;
    handedness = kept && !mirrored ? 1 : mirrored && !kept ? -1 : 0;
    levels.resize(g.details.size());
    for (std::size_t d = 0; d < levels.size(); ++d) levels[d].copies = std::make_unique<MeshCopies>(*g.details[d]);
  }
  Part(const Part&) = delete;
  Part& operator=(const Part&) = delete;
};

Scatters::Scatters() = default;
Scatters::~Scatters() = default;

const Scatters::Geometry* Scatters::geometry(const std::string& mesh) {
  auto it = geometry_.find(mesh);
  if (it == geometry_.end()) {
    auto data = primitive_mesh(mesh);
    if (!data) log::warnf("cannot draw mesh \"{}\": not a known shape", mesh);
    it = geometry_.emplace(mesh, data ? std::make_unique<Geometry>(mesh, *data) : nullptr).first;
  }
  return it->second.get();
}

void Scatters::build(Cached& c, const SceneryScatter& scatter) {
  c.owner = Ref<const SceneryScatter>(scatter);
  c.prefab = Ref<const SceneObject>(scatter.prefab.get());
  c.placements = scatter.placements;
  c.frame = scatter.object().world_matrix();
  c.parts.clear();
  c.bounds = glm::vec4(0);
  if (!c.prefab || c.placements.empty()) return;
  std::vector<PrefabPart> parts;
  collect_parts(*c.prefab.get(), glm::mat4(1), parts);
  std::vector<glm::mat4> placed;
  placed.reserve(c.placements.size());
  for (const ScatterPlacement& p : c.placements) placed.push_back(c.frame * p.local_matrix());
  std::vector<glm::vec4> spheres;
  for (const PrefabPart& part : parts) {
    const Geometry* g = geometry(part.renderer->mesh);
    if (!g) continue;
    std::vector<Instance> data(placed.size());
    std::vector<glm::vec4> part_spheres(placed.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
      const glm::mat4 model = placed[i] * part.pose;
      const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                    glm::length(glm::vec3(model[2]))});
      data[i] = instance_of(model);
      part_spheres[i] = glm::vec4(glm::vec3(model[3]), g->radius * scale);
    }
    spheres.insert(spheres.end(), part_spheres.begin(), part_spheres.end());
    c.parts.push_back(std::make_unique<Part>(*part.renderer, *g, std::move(data), std::move(part_spheres)));
  }
  if (spheres.empty()) return;
  glm::vec3 lo = glm::vec3(spheres.front()), hi = lo;
  for (const glm::vec4& b : spheres) {
    lo = glm::min(lo, glm::vec3(b));
    hi = glm::max(hi, glm::vec3(b));
  }
  const glm::vec3 centre = (lo + hi) * 0.5f;
  float radius = 0;
  for (const glm::vec4& b : spheres) radius = std::max(radius, glm::distance(glm::vec3(b), centre) + b.w);
  c.bounds = glm::vec4(centre, radius);
}

Scatters::Cached& Scatters::current(const SceneryScatter& scatter) {
  Cached& c = cache_[&scatter];
  if (c.owner.get() != &scatter || c.prefab.get() != scatter.prefab.get() || c.placements != scatter.placements ||
      c.frame != scatter.object().world_matrix())
    build(c, scatter);
  return c;
}

glm::vec4 Scatters::bounds(const SceneryScatter& scatter) { return current(scatter).bounds; }

void Scatters::draw(const SceneryScatter& scatter, const Sight& sight, float density, bool solid,
                    const std::function<bool(const Material*)>& include,
                    const std::function<void(const Material*)>& paint) {
  for (const auto& part : current(scatter).parts) {
    const MeshRenderer* mr = part->renderer.get();
    if (!mr || !mr->enabled() || !include(mr->material().get())) continue;
    // Nearest first, so that the depth test spares shading what they hide.
    part->order.clear();
    for (std::size_t i = 0; i < part->bounds.size(); ++i) {
      if (density < 1 && thinning_rank(i) >= density) continue;
      const glm::vec4& b = part->bounds[i];
      if (sight.sees(glm::vec3(b), b.w)) part->order.emplace_back(glm::distance(glm::vec3(b), sight.eye()), i);
    }
    if (part->order.empty()) continue;
    std::sort(part->order.begin(), part->order.end());
    for (auto& level : part->levels) level.seen.clear();
    for (const auto& [d, i] : part->order) {
      const auto level = static_cast<std::size_t>(detail_for(part->bounds[i].w, d));
      part->levels[std::min(level, part->levels.size() - 1)].seen.push_back(part->all[i]);
    }
    paint(mr->material().get());
    // A solid closed shape's far side is hidden by its near side: not drawn at all.
    const bool cull = solid && part->closed && part->handedness != 0;
    if (cull) {
      glEnable(GL_CULL_FACE);
      glFrontFace((part->handedness < 0) != sight.mirrors() ? GL_CW : GL_CCW);
    }
    for (const auto& level : part->levels) level.copies->draw(level.seen);
    if (cull) glDisable(GL_CULL_FACE);
  }
}

void Scatters::drop_stale() { std::erase_if(cache_, [](const auto& kv) { return !kv.second.owner; }); }

}  // namespace nl::gl
