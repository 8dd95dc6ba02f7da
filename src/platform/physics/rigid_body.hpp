#pragma once
// A rigid body as the game sees it: a kinematic switch and a velocity. The
// physics backend moves bodies that are not kinematic; a kinematic body stays
// where the game puts it.
#include <glm/vec3.hpp>

#include "platform/engine/component.hpp"

namespace nl {

class RigidBody : public Component {
 public:
  float mass = 1000;
  /// A kinematic body ignores forces and contacts and does not move by itself.
  bool is_kinematic = false;
  /// World velocity in m/s.
  glm::vec3 velocity{0.0f};
  /// World angular velocity in rad/s.
  glm::vec3 angular_velocity{0.0f};

  /// Switching to kinematic also stops the body: nothing is left to carry it on.
  void set_kinematic(bool kinematic);
  /// Speed in m/s.
  float speed() const;

  // The physics backend, when one is attached, takes the body up while it is enabled.
  void on_enable() override;
  void on_disable() override;
};

}  // namespace nl
