#include "platform/render/road_mesh.hpp"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/physics/road_strip.hpp"
#include "platform/scene_data/reflect.hpp"

namespace nl {
namespace {

constexpr float kLineWidth = 0.15f;
constexpr float kEdgeInset = 0.35f;  // edge lines this far in from the road's edge
constexpr float kDash = 3.0f, kGap = 6.0f;
constexpr float kLift = 0.02f;  // markings above the surface, so depth never hides them
constexpr float kKerbWidth = 0.8f;
constexpr float kKerbBlock = 2.0f;     // metres along the road per repeat of the kerb's picture
constexpr float kKerbRadius = 350.0f;  // a bend tighter than this has kerbs along both edges
constexpr float kKerbLift = 0.01f;

struct Frame {
  glm::mat4 m;
  glm::vec3 point(glm::vec3 w) const { return glm::vec3(m * glm::vec4(w, 1)); }
  glm::vec3 normal(glm::vec3 n) const {
    const glm::vec3 l = glm::vec3(m * glm::vec4(n, 0));
    const float len = glm::length(l);
    return len > 1e-6f ? l / len : glm::vec3(0, 1, 0);
  }
};

void add_quad(MeshData& md, const Frame& f, glm::vec3 l0, glm::vec3 r0, glm::vec3 r1, glm::vec3 l1, glm::vec2 uv0,
              glm::vec2 uv1) {
  const glm::vec3 n = f.normal({0, 1, 0});
  const auto base = static_cast<unsigned>(md.vertices.size());
  md.vertices.push_back({f.point(l0), n, {0, uv0.y}});
  md.vertices.push_back({f.point(r0), n, {1, uv0.y}});
  md.vertices.push_back({f.point(r1), n, {1, uv1.y}});
  md.vertices.push_back({f.point(l1), n, {0, uv1.y}});
  for (unsigned i : {0u, 1u, 2u, 0u, 2u, 3u}) md.indices.push_back(base + i);
}

/// A line `kLineWidth` wide at `offset` (right of the centre, metres), solid or dashed.
void add_line(MeshData& md, const Frame& f, const std::vector<glm::vec3>& c, const StripEdges& e, float half,
              float offset, bool dashed) {
  auto at = [&](std::size_t i, float off) {
    // The edges are mitred: interpolate between them to keep the line parallel.
    const float t = half > 0 ? (off + half) / (2 * half) : 0.5f;
    return e.left[i] + (e.right[i] - e.left[i]) * t + glm::vec3(0, kLift, 0);
  };
  float s = 0;
  for (std::size_t i = 1; i < c.size(); ++i) {
    const float len = glm::distance(c[i - 1], c[i]);
    const glm::vec3 a0 = at(i - 1, offset - kLineWidth / 2), b0 = at(i - 1, offset + kLineWidth / 2);
    const glm::vec3 a1 = at(i, offset - kLineWidth / 2), b1 = at(i, offset + kLineWidth / 2);
    if (!dashed) {
      add_quad(md, f, a0, b0, b1, a1, {0, 0}, {0, 1});
    } else {
      // Dashes every kDash + kGap metres along the road, cut to this segment.
      const float period = kDash + kGap;
      for (float d0 = std::floor(s / period) * period; d0 < s + len; d0 += period) {
        const float from = std::max(d0, s), to = std::min(d0 + kDash, s + len);
        if (to <= from || len <= 0) continue;
        const float t0 = (from - s) / len, t1 = (to - s) / len;
        add_quad(md, f, glm::mix(a0, a1, t0), glm::mix(b0, b1, t0), glm::mix(b0, b1, t1), glm::mix(a0, a1, t1), {0, 0},
                 {0, 1});
      }
    }
    s += len;
  }
}

/// Whether the road bends at point i tighter than kKerbRadius (its turn there over the shorter neighbouring step).
bool bends_at(const std::vector<glm::vec3>& c, std::size_t i) {
  if (i == 0 || i + 1 >= c.size()) return false;
  const glm::vec3 a = c[i] - c[i - 1], b = c[i + 1] - c[i];
  const float la = glm::length(a), lb = glm::length(b);
  if (la <= 0 || lb <= 0) return false;
  const float turn = std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f));
  return turn * kKerbRadius > std::min(la, lb);
}

/// Kerb strips outside both edges of every step that begins or ends in a bend;
/// u runs across a kerb, v along it, one unit per kKerbBlock metres.
void add_kerbs(MeshData& md, const Frame& f, const std::vector<glm::vec3>& c, const StripEdges& e) {
  const glm::vec3 lift(0, kKerbLift, 0);
  float s = 0;
  for (std::size_t i = 1; i < c.size(); ++i) {
    const float len = glm::distance(c[i - 1], c[i]);
    if (bends_at(c, i - 1) || bends_at(c, i)) {
      const glm::vec2 uv0{0, s / kKerbBlock}, uv1{0, (s + len) / kKerbBlock};
      auto outward = [&](std::size_t k) { return glm::normalize(e.left[k] - e.right[k]) * kKerbWidth; };
      const glm::vec3 o0 = outward(i - 1), o1 = outward(i);
      add_quad(md, f, e.left[i - 1] + o0 + lift, e.left[i - 1] + lift, e.left[i] + lift, e.left[i] + o1 + lift, uv0, uv1);
      add_quad(md, f, e.right[i - 1] + lift, e.right[i - 1] - o0 + lift, e.right[i] - o1 + lift, e.right[i] + lift, uv0,
               uv1);
    }
    s += len;
  }
}

}  // namespace

std::vector<glm::vec3> RoadMesh::centre_line() const {
  if (const SceneObject* p = path.get()) return path_points(*p);
  return points;
}

RoadMeshData build_road_mesh(const std::vector<glm::vec3>& centre, float width, bool lane_markings,
                             const glm::mat4& world_to_local, bool kerbs) {
  RoadMeshData out;
  const std::vector<glm::vec3> c = distinct_points(centre);
  const StripEdges e = strip_edges(c, width);
  if (e.left.size() < 2) return out;
  const Frame f{world_to_local};
  const float w = std::max(width, 1e-3f);
  float s = 0;
  for (std::size_t i = 1; i < c.size(); ++i) {
    const float len = glm::distance(c[i - 1], c[i]);
    add_quad(out.surface, f, e.left[i - 1], e.right[i - 1], e.right[i], e.left[i], {0, s / w}, {0, (s + len) / w});
    s += len;
  }
  if (lane_markings) {
    const float half = width * 0.5f;
    const float edge = std::max(half - kEdgeInset, 0.0f);
    add_line(out.markings, f, c, e, half, -edge, false);
    add_line(out.markings, f, c, e, half, edge, false);
    add_line(out.markings, f, c, e, half, 0, true);
  }
  if (kerbs) add_kerbs(out.kerbs, f, c, e);
  return out;
}

NL_REGISTER_TYPE(RoadMesh) {
  t.field("path", &RoadMesh::path)
      .field("points", &RoadMesh::points)
      .field("width", &RoadMesh::width)
      .field("materials", &RoadMesh::materials)
      .field("lane_markings", &RoadMesh::lane_markings)
      .field("kerbs", &RoadMesh::kerbs);
}

}  // namespace nl
