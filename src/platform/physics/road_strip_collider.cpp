#include "platform/physics/road_strip_collider.hpp"

#include <btBulletDynamicsCommon.h>

#include "platform/engine/object.hpp"
#include "platform/physics/road_strip.hpp"
#include "platform/scene_data/reflect.hpp"

namespace nl {

std::vector<glm::vec3> RoadStripCollider::centre_line() const {
  if (const SceneObject* p = path.get()) return path_points(*p);
  return points;
}

namespace physics {
namespace {

// Bullet's mesh shape points at its triangles: the shape owns them here.
struct TrianglesHolder {
  std::unique_ptr<btTriangleMesh> triangles;
};

class StripShape : private TrianglesHolder, public btBvhTriangleMeshShape {
 public:
  explicit StripShape(std::unique_ptr<btTriangleMesh> t)
      : TrianglesHolder{std::move(t)}, btBvhTriangleMeshShape(triangles.get(), true) {}
};

}  // namespace

std::unique_ptr<btCollisionShape> road_strip_shape(const RoadStripCollider& c, glm::vec3 pos, glm::quat rot) {
  const StripEdges e = strip_edges(c.centre_line(), c.width);
  if (e.left.size() < 2) return nullptr;
  const glm::quat inv = glm::inverse(rot);
  auto local = [&](glm::vec3 w) {
    const glm::vec3 l = inv * (w - pos);
    return btVector3(l.x, l.y, l.z);
  };
  auto tris = std::make_unique<btTriangleMesh>();
  for (std::size_t i = 1; i < e.left.size(); ++i) {
    const btVector3 l0 = local(e.left[i - 1]), r0 = local(e.right[i - 1]);
    const btVector3 l1 = local(e.left[i]), r1 = local(e.right[i]);
    tris->addTriangle(l0, r0, r1);
    tris->addTriangle(l0, r1, l1);
  }
  return std::make_unique<StripShape>(std::move(tris));
}

}  // namespace physics

NL_REGISTER_TYPE(RoadStripCollider) {
  t.field("path", &RoadStripCollider::path)
      .field("points", &RoadStripCollider::points)
      .field("width", &RoadStripCollider::width);
}

}  // namespace nl
