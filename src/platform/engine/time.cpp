/*
 * Advances the frame clocks from one unscaled delta; rejected settings leave the previous value
 * standing.
 */
#include "platform/engine/time.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/log.hpp"

namespace nl {

void Time::set_scale(float s) {
  if (!std::isfinite(s) || s < 0) {
    log::warnf("time scale {} ignored", s);
    return;
  }
  scale_ = s;
}

void Time::set_fixed_step(float s) {
  // Zero is refused, unlike for the scale, because step_remainder() divides by this.
  if (!std::isfinite(s) || s <= 0) {
    log::warnf("fixed step {} ignored", s);
    return;
  }
  fixed_step_ = s;
}

float Time::step_remainder() const {
  // A backlog of 0.005 with a 0.02 step gives 0.25; a backlog above one step gives 1.
  return static_cast<float>(std::clamp(physics_accumulator_ / static_cast<double>(fixed_step_), 0.0, 1.0));
}

void Time::advance(double unscaled_dt, bool held) {
  ++frame_;
  held_ = held;
  unscaled_delta_ = static_cast<float>(unscaled_dt);
  delta_ = held ? 0.0f : static_cast<float>(unscaled_dt * scale_);
  real_time_ += unscaled_dt;
  // Sums the rounded float, so the total matches the frame deltas handed out.
  game_time_ += static_cast<double>(delta_);
  physics_accumulator_ += static_cast<double>(delta_);
}

}  // namespace nl
