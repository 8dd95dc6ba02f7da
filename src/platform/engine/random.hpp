#pragma once
// The game's random numbers: one generator for the run. Each run starts from
// a fresh seed; a test, a benchmark or a scripted run can fix it to repeat.
#include <cstdint>

namespace nl::random {

/// A uniform integer in [lo, hi); `lo` when the range is empty.
std::int32_t range(std::int32_t lo, std::int32_t hi);
/// A uniform float in [0, 1).
float value();
/// Fixes the sequence from here on.
void seed(std::uint32_t s);

}  // namespace nl::random
