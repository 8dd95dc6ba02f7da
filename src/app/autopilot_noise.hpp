#pragma once
// The autopilot's human side: how long it takes to see the engine button and
// press it, when it fires the nitro, and a slight weave at the wheel. Each
// level draws its own from the game's random numbers, so runs differ from one
// another and a run with --seed repeats exactly.
#include "app/autopilot.hpp"

namespace nl::app {

struct DriverNoise {
  /// Seconds of game time from the engine button showing to the press.
  float reaction_seconds = 0;
  /// Seconds of driving before the first press of the nitro button.
  float nitro_after_seconds = 0;
  /// The weave: share of full lock, period in seconds, phase in radians.
  float weave = 0;
  float weave_period = 1;
  float weave_phase = 0;

  // The ranges drawn from (a player's reaction, a hand on the wheel).
  static constexpr float kMinReaction = 0.2f, kMaxReaction = 0.9f;
  static constexpr float kMaxNitroDelay = 1.0f;
  static constexpr float kMaxWeave = 0.06f;
  static constexpr float kMinWeavePeriod = 1.5f, kMaxWeavePeriod = 4.0f;

  /// A fresh draw from nl::random.
  static DriverNoise draw();

  /// Whether a button on screen for `shown_seconds` is pressed by now.
  bool reacted(double shown_seconds) const { return shown_seconds >= reaction_seconds; }

  /// Adjusts the pedals the path follower has just worked out,
  /// `driving_seconds` after the engine started: no nitro before its time,
  /// and the weave.
  void apply(Pedals& p, double driving_seconds) const;
};

}  // namespace nl::app
