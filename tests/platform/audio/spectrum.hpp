#pragma once
// What a stretch of mixed sound holds: its loudness per channel and its
// strongest frequency, by a plain Hann-windowed Fourier sum over a band.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace nl::test {

/// Interleaved 16-bit stereo.
struct Stereo {
  std::vector<std::int16_t> samples;
  int rate = 44100;
  std::size_t frames() const { return samples.size() / 2; }
};

/// Root-mean-square level of one channel (0 left, 1 right) over frames [from, to).
inline double rms(const Stereo& s, int channel, std::size_t from = 0, std::size_t to = ~std::size_t{0}) {
  to = std::min(to, s.frames());
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) {
    const double v = s.samples[2 * i + static_cast<std::size_t>(channel)];
    sum += v * v;
  }
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

/// The strongest frequency (Hz, to `step`) between `lo` and `hi` in frames
/// [from, from + n) of both channels together.
inline double dominant_hz(const Stereo& s, std::size_t from, std::size_t n, double lo, double hi, double step = 1) {
  n = std::min(n, s.frames() > from ? s.frames() - from : 0);
  std::vector<double> x(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
    x[i] = w * (s.samples[2 * (from + i)] + s.samples[2 * (from + i) + 1]);
  }
  double best = lo, best_power = -1;
  for (double f = lo; f <= hi; f += step) {
    // Goertzel: one frequency's power in one pass.
    const double k = 2 * std::cos(2 * std::numbers::pi * f / s.rate);
    double a = 0, b = 0;
    for (double v : x) {
      const double c = v + k * a - b;
      b = a;
      a = c;
    }
    const double power = a * a + b * b - k * a * b;
    if (power > best_power) {
      best_power = power;
      best = f;
    }
  }
  return best;
}

}  // namespace nl::test
