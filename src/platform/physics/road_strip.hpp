#pragma once
// A road as a strip of even width around a centre line of points. The
// collider and the road mesh both build from this, so the road the cars
// drive on is exactly the road that is drawn.
#include <vector>

#include <glm/vec3.hpp>

namespace nl {

class SceneObject;

/// The points of a path object: its children's world positions, in order
/// (active or not: a level keeps its path switched off until it drives).
std::vector<glm::vec3> path_points(const SceneObject& path);

/// The two edges of a strip, one pair per centre point. "Right" is to the
/// right of the direction of travel, as the drivers' lane offsets count it.
struct StripEdges {
  std::vector<glm::vec3> left, right;
};

/// Edges `width` apart around `centre`. Joints are mitred, so the strip keeps
/// its width through a bend; a joint sharper than about 120 degrees is capped
/// rather than spiked. Repeated points are skipped. Fewer than two distinct
/// points give no edges.
StripEdges strip_edges(const std::vector<glm::vec3>& centre, float width);

/// The centre points with repeats (closer than a millimetre) removed.
std::vector<glm::vec3> distinct_points(const std::vector<glm::vec3>& centre);

}  // namespace nl
