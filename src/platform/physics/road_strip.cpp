/*
 * Turns a centre line into a road's two edges: near-repeats are dropped, then each point left is
 * offset both ways along the bisector at its joint. Directions ignore height, so both edges keep
 * the centre's y.
 */
#include "platform/physics/road_strip.hpp"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/engine/object.hpp"

namespace nl {
namespace {

constexpr float kSamePoint = 1e-3f;
// A mitre longer than this many half widths is cut off (a hairpin joint).
constexpr float kMaxMitre = 2.0f;

glm::vec3 flat_dir(glm::vec3 from, glm::vec3 to) {
  const glm::vec3 d{to.x - from.x, 0, to.z - from.z};
  const float len = glm::length(d);
  // Points straight above each other have no flat direction; +z stands in and avoids dividing by
  // zero.
  return len > 1e-6f ? d / len : glm::vec3(0, 0, 1);
}

glm::vec3 right_of(glm::vec3 dir) { return {dir.z, 0, -dir.x}; }

}  // namespace

std::vector<glm::vec3> path_points(const SceneObject& path) {
  std::vector<glm::vec3> pts;
  pts.reserve(path.children().size());
  for (const auto& ch : path.children()) pts.push_back(ch->world_position());
  return pts;
}

std::vector<glm::vec3> distinct_points(const std::vector<glm::vec3>& centre) {
  std::vector<glm::vec3> pts;
  pts.reserve(centre.size());
  // Compares with the last point kept, so tiny steps add up until one counts.
  for (const glm::vec3& p : centre)
    if (pts.empty() || glm::distance(pts.back(), p) > kSamePoint) pts.push_back(p);
  return pts;
}

StripEdges strip_edges(const std::vector<glm::vec3>& centre, float width) {
  const std::vector<glm::vec3> pts = distinct_points(centre);
  StripEdges e;
  if (pts.size() < 2) return e;
  const float half = std::max(width, 0.0f) * 0.5f;
  const std::size_t n = pts.size();
  e.left.reserve(n);
  e.right.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // An end point has one segment, used as both in and out, which squares off the end.
    const glm::vec3 in = flat_dir(pts[i == 0 ? 0 : i - 1], pts[i == 0 ? 1 : i]);
    const glm::vec3 out = flat_dir(pts[i + 1 < n ? i : n - 2], pts[i + 1 < n ? i + 1 : n - 1]);
    glm::vec3 side = right_of(in) + right_of(out);
    const float len = glm::length(side);
    // On a full reversal the two sides cancel out, so the outgoing one is used.
    side = len > 1e-6f ? side / len : right_of(out);
    // The mitre: the offset along the bisector that keeps each side `half` from its segment.
    const float cos_half = std::max(glm::dot(side, right_of(out)), 1.0f / kMaxMitre);
    // At width 8, a right-angle bend gives 4 / 0.707 = 5.66; the 0.5 floor caps it at 8.
    const glm::vec3 off = side * (half / cos_half);
    e.left.push_back(pts[i] - off);
    e.right.push_back(pts[i] + off);
  }
  return e;
}

}  // namespace nl
