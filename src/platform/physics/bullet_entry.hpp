#pragma once
// The world's record of one registered rigid body or lone collider (private to the backend).
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/physics/bullet_world.hpp"

namespace nl::physics {

struct BulletWorld::Entry {
  enum Kind { Pending, Body, Static, Trigger, Part };

  std::uint64_t id = 0;
  Kind kind = Pending;
  SceneObject* object = nullptr;  // valid while registered: disabling an object unregisters it first
  Ref<SceneObject> object_ref;
  RigidBody* rb = nullptr;        // set for a body
  Collider* collider = nullptr;   // set for a lone collider
  bool dirty = true;
  bool kinematic = false;
  bool in_world = false;

  std::unique_ptr<btCompoundShape> compound;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::unique_ptr<btCollisionObject> co;  // a btRigidBody unless a trigger
  std::unique_ptr<btActionInterface> action;

  // The pose last taken from or written to the object; a difference means the game moved it.
  glm::vec3 pos{0.0f};
  glm::quat rot{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
  glm::vec3 vel{0.0f}, ang{0.0f};
  /// A body's pose before its last step, for drawing between the two; a
  /// teleport sets it to where the body was put, so the jump is not drawn as motion.
  glm::vec3 pos_before{0.0f};
  glm::quat rot_before{1.0f, 0.0f, 0.0f, 0.0f};
  bool stepped = false;
  /// The object's world matrix the pose above came from: level geometry that
  /// did not move needs no decomposing.
  glm::mat4 world{0.0f};
  /// Every child shape is a box: overlaps are found with the box test alone.
  bool all_boxes = false;
  /// A trigger's box in the world, kept while it stays where it is.
  btVector3 aabb_lo{0, 0, 0}, aabb_hi{0, 0, 0};

  /// A trigger's bodies inside at the last step, by entry id.
  std::vector<std::pair<std::uint64_t, Ref<SceneObject>>> inside;
};

inline btVector3 to_bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 to_glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion to_bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat to_glm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

}  // namespace nl::physics
