#pragma once
// The career level's countdown, on the first child of the time bar. The
// gameplay controller sets its start value when it shows the bar, reads what
// is left for the star rating and adds time on a continue. At zero the player
// is offered the time-over continue, or the level fails.
#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/routine.hpp"
#include "platform/ui/ui.hpp"

class TimeScript : public nl::Behaviour {
 public:
  static constexpr float kRedBelow = 20;
  static constexpr double kTickSeconds = 1.0;
  static constexpr double kZeroTestSeconds = 0.5;

  /// The tick's working values (minute:second mode only).
  float minutes = 0;
  float seconds = 0;
  nl::Ref<nl::Text> TimerText;
  /// Seconds left; a whole number in play. It goes on below zero while the
  /// continue is offered.
  float TimerVal = 0;
  /// Show minutes and seconds instead of plain seconds.
  bool mm_ss = false;
  /// While set, the value neither falls nor is written to the label.
  bool Stop = false;

  void on_enable() override;  // fresh tick and zero-test chains
  void on_start() override;   // the start value, in plain form

  /// The time-over: the continue offer, or the fail dialog when the scene
  /// has no continue for it. Safe to run more than once.
  void WatchVideoActive();

 private:
  nl::Routine tick_chain();
  nl::Routine zero_test_chain();
};
