#pragma once
// A ray against the level ground: the flat plane through the origin facing up.
// Bullet tests a ray on a plane through two triangles it makes around the
// ray, with a square root and a tangent frame each time; on this plane their
// sums come down to a few products, worked out here to the same bits.

class btCollisionShape;
class btTriangleRaycastCallback;

namespace nl::physics {

/// Casts `ray` (its ends in the shape's frame) at a plane shape facing +y
/// through its origin: `ray` hears of the hit just as from the plane's own
/// triangles. Returns false, doing nothing, for any other shape, or a ray
/// asking to skip back faces or keep normals unflipped.
bool ground_raycast(const btCollisionShape& shape, btTriangleRaycastCallback& ray);

}  // namespace nl::physics
