/*
 * Draws, seeding and state copies all use one Mersenne Twister, seeded from the system's random
 * device on first use. No lock guards it, so calls must not overlap between threads.
 */
#include "platform/engine/random.hpp"

#include <random>
#include <sstream>

#include "platform/engine/statics.hpp"

namespace nl::random {
namespace {

std::mt19937& generator() {
  static std::mt19937 g{std::random_device{}()};
  return g;
}

const StaticReset reset_random([] { generator().seed(std::random_device{}()); });

}  // namespace

std::int32_t range(std::int32_t lo, std::int32_t hi) {
  // An empty or one-value range returns without drawing, so range(3, 4) leaves the sequence where
  // it was.
  if (hi <= lo + 1) return lo;
  return std::uniform_int_distribution<std::int32_t>(lo, hi - 1)(generator());
}

float value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(generator()); }

void seed(std::uint32_t s) { generator().seed(s); }

std::string state() {
  std::ostringstream out;
  out << generator();
  return out.str();
}

bool set_state(const std::string& text) {
  std::istringstream in(text);
  // Parsed into a scratch generator, so bad text cannot disturb the live one.
  std::mt19937 g;
  in >> g;
  if (in.fail()) return false;
  generator() = g;
  return true;
}

}  // namespace nl::random
