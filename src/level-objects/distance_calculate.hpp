#pragma once
// A progress trigger along a race route: a vehicle entering it moves that
// vehicle's progress bar and marker to the fraction of the route it marks.
// The value is set, not raised, so entering an earlier trigger moves back.
#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/object.hpp"

class DistanceCalculate : public nl::Behaviour {
 public:
  /// The markers' local positions at fraction 0.
  static constexpr float Player_startingX = -138;
  static constexpr float Player_startingY = 11;
  static constexpr float Enemy_startingX = -138;
  static constexpr float Enemy_startingY = -11;
  /// Fraction 1 puts a marker this far along its local x axis (at x = 152).
  static constexpr float kBarLength = 290;

  /// The fraction of the route at this trigger, 0 to 1.
  float percentage_complete = 0;
  /// The markers that slide along the progress bar.
  nl::Ref<nl::SceneObject> playericon, enemyicon;

  void on_trigger_enter(nl::SceneObject& other) override;
};
