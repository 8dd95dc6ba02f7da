#pragma once
// A second countdown whose label sits in a panel (the label's parent). Its
// label blinks the whole time; at zero the level fails, the panel closes and
// the value freezes. The scene places it and sets its start value.
#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/routine.hpp"
#include "platform/ui/ui.hpp"

class RewardTimer : public nl::Behaviour {
 public:
  static constexpr float kRedBelow = 6;
  static constexpr double kTickSeconds = 1.0;
  static constexpr double kZeroTestSeconds = 0.5;
  static constexpr double kBlinkSeconds = 0.5;

  /// The tick's working values (minute:second mode only).
  float minutes = 0;
  float seconds = 0;
  /// Its parent object is the panel that closes at zero.
  nl::Ref<nl::Text> TimerText;
  float TimerVal = 0;
  bool mm_ss = false;
  /// Freezes the value and the label; set here once the timer has fired.
  bool Stop = false;

  void on_enable() override;  // fresh tick, zero-test and blink chains
  void on_start() override;   // the start value, in plain form

 private:
  nl::Routine tick_chain();
  nl::Routine zero_test_chain();
  nl::Routine blink_chain();
};
