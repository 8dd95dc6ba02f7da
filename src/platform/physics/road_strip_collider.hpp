#pragma once
// Fixed level geometry that follows a road: a triangle strip `width` wide
// along a path's points, that the vehicles' wheels ride on and bodies rest on.
// The strip is built where the points are when the collider is taken up
// (the object's own pose only places it; its scale does not stretch it).
// On a moving body it is ignored, like a plane.
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/handle.hpp"
#include "platform/physics/colliders.hpp"

class btCollisionShape;
class btTriangleRaycastCallback;

namespace nl {

class RoadStripCollider : public Collider {
 public:
  /// The road's centre line: the path object's children, in order.
  Ref<SceneObject> path;
  /// Centre points in world space, used when there is no path object.
  std::vector<glm::vec3> points;
  /// Road width, metres.
  float width = 8;

  /// The centre line in world space.
  std::vector<glm::vec3> centre_line() const;
};

namespace physics {
/// The strip as a Bullet triangle mesh in the frame at `pos`, `rot` (the
/// collider object's world pose); nullptr when the path has under two points.
std::unique_ptr<btCollisionShape> road_strip_shape(const RoadStripCollider& c, glm::vec3 pos, glm::quat rot);
/// Casts `ray` (its ends in the shape's frame) at a road strip's shape (made
/// by road_strip_shape): the ray hears of the same nearest hit as from the
/// shape's own performRaycast, the triangles found in a grid instead of a
/// tree. Returns false, doing nothing, when `shape` is not a road strip's.
bool strip_raycast(const btCollisionShape& shape, btTriangleRaycastCallback& ray);
}  // namespace physics

}  // namespace nl
