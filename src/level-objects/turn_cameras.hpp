#pragma once
// A stretch of road (a turn) inside which the chase camera comes closer and
// higher. Leaving it sets fixed chase values, not the ones from before the
// entry, so leaving one of two overlapping zones resets the camera.
#include "platform/engine/component.hpp"
#include "platform/engine/object.hpp"

class TurnCameras : public nl::Behaviour {
 public:
  static constexpr float kInsideDistance = 3;
  static constexpr float kInsideHeight = 2;
  static constexpr float kOutsideDistance = 3.2f;
  static constexpr float kOutsideHeight = 1.4f;

  void on_trigger_enter(nl::SceneObject& other) override;
  void on_trigger_exit(nl::SceneObject& other) override;
};
