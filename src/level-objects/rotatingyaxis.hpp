#pragma once
// An object that spins about the vertical axis by a tenth of a degree each
// frame: the turn follows the frame rate, not the clock, and replaces any
// tilt the object had.
#include "platform/engine/component.hpp"

class rotatingyaxis : public nl::Behaviour {
 public:
  static constexpr float kDegreesPerFrame = 0.1f;

  /// The current angle in degrees about the vertical axis.
  float x = 0;

  void on_frame() override;
};
