#pragma once
// The game's nitro: a boost, once fired, runs on by itself until the reserve
// is spent or the vehicle slows down, and the gameplay scene shows it (the
// gauge, a blur overlay, the flame on the vehicle, a short camera zoom, one
// in-level button hidden). The vehicle package runs nitro::step for every
// vehicle on every physics step; the hand-over (nitro_input.hpp) keeps the
// pedal down while a boost runs.
#include "platform/audio/audio.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"

namespace nl {
class VehicleController;
}

/// A vehicle's boost effects: its two sound sources (children named "NOS
/// Sound AudioSource" and "NOS Blow") and whether the last step boosted.
/// The nitro step adds it to a vehicle the first time it runs there.
class NitroEffects : public nl::Behaviour {
 public:
  nl::Ref<nl::AudioSource> nos_sound, blow_sound;
  bool boost_running = false;
};

namespace nitro {

inline constexpr float kMinBoostInput = 1.5f;
inline constexpr float kMinSpeedKmh = 15;
inline constexpr float kMinReserve = 5;
inline constexpr float kFullReserve = 100;
/// Seconds after a boost before the reserve refills.
inline constexpr float kRefillWait = 15;
/// The reserve refills at the burn rate divided by this.
inline constexpr float kRefillDivisor = 1.5f;
/// The vehicle's child that carries the boost flame.
inline constexpr std::size_t kFlameChild = 3;

/// Boost demanded, speed and reserve all above their thresholds.
bool boosting(const nl::VehicleController& v);

/// One physics step of a vehicle's nitro.
void step(nl::VehicleController& v);

}  // namespace nitro
