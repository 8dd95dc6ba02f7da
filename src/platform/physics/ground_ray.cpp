#include "platform/physics/ground_ray.hpp"

#include <BulletCollision/CollisionShapes/btStaticPlaneShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace nl::physics {

bool ground_raycast(const btCollisionShape& shape, btTriangleRaycastCallback& ray) {
  if (shape.getShapeType() != STATIC_PLANE_PROXYTYPE || ray.m_flags != 0) return false;
  const auto& plane = static_cast<const btStaticPlaneShape&>(shape);
  if (!(plane.getPlaneNormal() == btVector3(0, 1, 0)) || plane.getPlaneConstant() != 0) return false;

  // Bullet's two triangles span the square of half side |half extents| around
  // the middle of the ray's box, on the plane; their corners differ only in x
  // and z, so each triangle's (unnormalised) normal is (0, z span * x span, 0).
  btVector3 lo = ray.m_from, hi = ray.m_from;
  lo.setMin(ray.m_to);
  hi.setMax(ray.m_to);
  const btScalar r = ((hi - lo) * btScalar(0.5)).length();
  const btVector3 c = (hi + lo) * btScalar(0.5);
  const btScalar x_span = (c.x() + r) - (c.x() - r);
  const btScalar z_span = (c.z() - r) - (c.z() + r);
  const btScalar ny = z_span * x_span;

  const btScalar dist_a = ray.m_from.y() * ny, dist_b = ray.m_to.y() * ny;
  if (dist_a * dist_b >= btScalar(0)) return true;  // both ends on one side
  const btScalar fraction = dist_a / (dist_a - dist_b);
  if (!(fraction < ray.m_hitFraction)) return true;
  // The point lies within the ray's box, so inside one of the two triangles.
  btVector3 normal(0, ny, 0);
  normal.normalize();
  ray.m_hitFraction = ray.reportHit(dist_a <= btScalar(0) ? -normal : normal, fraction, 0, 0);
  return true;
}

}  // namespace nl::physics
