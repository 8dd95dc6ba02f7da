#pragma once
// Collider shapes. A collider on an object with a RigidBody is part of that
// body; anywhere else it is fixed level geometry that follows its object.
// A trigger collider never blocks anything: it reports the bodies that enter
// and leave it.
#include <glm/vec3.hpp>

#include "platform/engine/component.hpp"

namespace nl {

class Collider : public Component {
 public:
  /// Reports bodies entering and leaving instead of blocking them.
  bool is_trigger = false;

  void on_enable() override;
  void on_disable() override;
};

/// A box of `size` (times the object's scale) around `center` (in the object's frame).
class BoxCollider : public Collider {
 public:
  glm::vec3 size{1.0f};
  glm::vec3 center{0.0f};
};

/// An endless flat ground through the object's origin, facing its up axis.
/// Only fixed level geometry: on a moving body it is ignored.
class PlaneCollider : public Collider {};

}  // namespace nl
