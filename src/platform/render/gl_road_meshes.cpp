/*
 * Builds and caches up to three GPU meshes per road: surface, lane markings and kerbs. Each
 * request compares the road's present state with the state its meshes were built from, and
 * rebuilds them all on a difference. The returned parts point into the cache, so they hold only
 * until that road is rebuilt or dropped.
 */
#include "platform/render/gl_road_meshes.hpp"

#include "platform/engine/object.hpp"

namespace nl::gl {
namespace {

constexpr Color kRoadGrey{0.22f, 0.22f, 0.24f, 1};
constexpr Color kMarkingWhite{0.95f, 0.95f, 0.95f, 1};
constexpr Color kKerbRed{0.8f, 0.12f, 0.1f, 1};

}  // namespace

std::vector<RoadMeshes::Part> RoadMeshes::parts(const RoadMesh& road) {
  Cached& c = cache_[&road];
  std::vector<glm::vec3> pts = road.centre_line();
  const glm::mat4 frame = road.object().world_matrix();
  // A new entry has no owner, so its first request builds. The pose counts because the mesh is
  // built with the inverse of the world matrix it is later drawn with.
  if (c.owner.get() != &road || pts != c.points || road.width != c.width || road.lane_markings != c.markings ||
      road.kerbs != c.kerbs || frame != c.frame) {
    const RoadMeshData data = build_road_mesh(pts, road.width, road.lane_markings, glm::inverse(frame), road.kerbs);
    c.owner = Ref<const RoadMesh>(road);
    c.points = std::move(pts);
    c.width = road.width;
    c.markings = road.lane_markings;
    c.kerbs = road.kerbs;
    c.frame = frame;
    c.surface = data.surface.indices.empty() ? nullptr : std::make_unique<MeshBuffer>(data.surface);
    c.lines = data.markings.indices.empty() ? nullptr : std::make_unique<MeshBuffer>(data.markings);
    c.kerb_strips = data.kerbs.indices.empty() ? nullptr : std::make_unique<MeshBuffer>(data.kerbs);
  }
  std::vector<Part> out;
  // Slots 0, 1 and 2 serve surface, markings and kerbs; a missing slot gives null.
  auto material = [&](std::size_t i) { return i < road.materials.size() ? road.materials[i].get() : nullptr; };
  if (c.surface) out.push_back({c.surface.get(), material(0), kRoadGrey});
  if (c.lines) out.push_back({c.lines.get(), material(1), kMarkingWhite});
  if (c.kerb_strips) out.push_back({c.kerb_strips.get(), material(2), kKerbRed});
  return out;
}

void RoadMeshes::drop_stale() { std::erase_if(cache_, [](const auto& kv) { return !kv.second.owner; }); }

}  // namespace nl::gl
