#include "level-objects/countdown_label.hpp"

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

namespace countdown {

namespace {
// At least two digits; the sign goes in front of the padded digits, so
// minus three reads -03, not -3.
std::string two_digits(float v) {
  if (!std::isfinite(v)) return fmt::format("{}", v);
  const long long n = std::llround(v);  // halves away from zero
  return fmt::format("{}{:02}", n < 0 ? "-" : "", std::llabs(n));
}
}  // namespace

std::string plain(float value) {
  if (value == 0) return "0";  // no "-0"
  return fmt::format("{}", value);
}

std::string minutes_seconds(float minutes, float seconds) {
  return two_digits(minutes) + ":" + two_digits(seconds);
}

void tick(Values v, nl::Text* label, float red_below) {
  if (!v.Stop) v.TimerVal -= 1;
  if (v.mm_ss) {
    v.minutes = std::floor(v.TimerVal / 60);
    v.seconds = std::fmod(v.TimerVal, 60.0f);
    if (!v.Stop && label) label->text = minutes_seconds(v.minutes, v.seconds);
  } else if (!v.Stop && label) {
    label->text = plain(v.TimerVal);
  }
  if (v.TimerVal < red_below && label) label->color = kRed;
}

}  // namespace countdown
