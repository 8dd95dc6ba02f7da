#pragma once
// A displayed model that the player turns about its vertical axis by
// dragging the pointer. A drag starts when the pointer goes down anywhere
// (or on the model) and ends when it goes up. Rightward and upward movement
// both turn it the same way, so a diagonal drag up-right turns it most and
// one down-right not at all.
#include <glm/vec3.hpp>

#include "platform/engine/component.hpp"

class ObjectRotator : public nl::Behaviour {
 public:
  /// Degrees of turn per pixel of pointer movement.
  float _sensitivity = 0.2f;
  /// The pointer position at the previous frame, in window pixels.
  glm::vec3 _mouseReference{0.0f};
  /// The pointer movement since then, with y counted upward.
  glm::vec3 _mouseOffset{0.0f};
  /// The turn applied this frame, in degrees.
  glm::vec3 _rotation{0.0f};
  bool _isRotating = false;

  void on_start() override;
  void on_frame() override;
  void on_pointer_down() override;
  void on_pointer_up() override;

 private:
  void begin_drag();
};
