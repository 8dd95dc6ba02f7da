#pragma once
// A wheel as drawn: it rolls with the car's speed and the front ones steer
// with the vehicle's wheel angle. Looks only: it turns its own object (which
// has no collider), never the vehicle's physics, and follows game time, so a
// frozen game's wheels stand. A wheel with no vehicle above it stays put, and
// so do all of them while nothing draws the world (headless).
#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"

#include <glm/gtc/quaternion.hpp>

namespace nl {

class VehicleController;

class DrawnWheel : public Component {
 public:
  /// Turns with the vehicle's steering (the front wheels).
  bool steers = false;
  /// Stops rolling while the handbrake holds (the rear wheels).
  bool handbrake_locks = false;

  /// What is drawn now, in degrees: the roll (0..360) and the steering angle
  /// (positive to the right).
  float spin = 0;
  float steer = 0;

  void on_start() override;
  void on_frame() override;

 private:
  Ref<VehicleController> vehicle_;
  glm::quat authored_{1, 0, 0, 0};  // the rotation the scene gave the wheel
};

}  // namespace nl
