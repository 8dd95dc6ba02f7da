#pragma once
// The game's random numbers: one generator for the run. Each run starts from
// a fresh seed; a test, a benchmark or a scripted run can fix it to repeat.
#include <cstdint>
#include <string>

namespace nl::random {

/// A uniform integer in [lo, hi); `lo` when the range is empty.
std::int32_t range(std::int32_t lo, std::int32_t hi);
/// A uniform float in [0, 1).
float value();
/// Fixes the sequence from here on.
void seed(std::uint32_t s);
/// The generator's whole state as text, and back: a replay goes on from
/// where the recorded run's numbers stood. set_state() is false (and leaves
/// the generator as it was) for text that is not such a state.
std::string state();
bool set_state(const std::string& text);

}  // namespace nl::random
