#pragma once
// The finish line's trigger volume. It records who of the player and the
// opponents arrives first and ends the level: a short slow-motion cinematic
// before the completion dialog, or, when an opponent won a career level, the
// fail dialog with the second-place reason.
#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/routine.hpp"

class FinishLineScript : public nl::Behaviour {
 public:
  static constexpr double kCinematicDelay = 0.1;
  static constexpr float kSlowMotionScale = 0.5f;
  static constexpr double kSlowMotionSeconds = 0.7;
  static constexpr double kFrozenSeconds = 0.5;
  static constexpr float kNormalFixedStep = 0.02f;
  static constexpr double kDialogDelay = 6.0;
  static constexpr double kFailDelay = 1.0;

  /// Carries the vehicle camera that turns cinematic at the line.
  nl::Ref<nl::SceneObject> drivecamera;
  /// The first arrival has been recorded; later arrivals no longer count.
  bool once = false;

  void on_trigger_enter(nl::SceneObject& other) override;

  nl::Routine LevelCompleteDelay();
  nl::Routine LevelFailDelay();
};
