/*
 * Draws a driver's habits from the game's random numbers, then applies them to pedals already
 * worked out, changing only boost and steer.
 */
#include "app/autopilot_noise.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/random.hpp"

namespace nl::app {
namespace {

float between(float lo, float hi) { return lo + (hi - lo) * random::value(); }

}  // namespace

DriverNoise DriverNoise::draw() {
  DriverNoise n;
  // One draw per value, always in this order: a seed gives the same driver.
  n.reaction_seconds = between(kMinReaction, kMaxReaction);
  n.nitro_after_seconds = between(0, kMaxNitroDelay);
  n.weave = between(0, kMaxWeave);
  n.weave_period = between(kMinWeavePeriod, kMaxWeavePeriod);
  n.weave_phase = between(0, 2 * std::numbers::pi_v<float>);
  return n;
}

void DriverNoise::apply(Pedals& p, double driving_seconds) const {
  if (driving_seconds < nitro_after_seconds) p.boost = 1;
  // The floor of 0.1 keeps a zero period from dividing by zero; drawn periods, 1.5 to 4 seconds,
  // stay above it.
  const double turn = 2 * std::numbers::pi * driving_seconds / std::max(weave_period, 0.1f) + weave_phase;
  p.steer = std::clamp(p.steer + weave * static_cast<float>(std::sin(turn)), -1.0f, 1.0f);
}

}  // namespace nl::app
