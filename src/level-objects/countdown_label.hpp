#pragma once
// What the two countdowns share: one tick of the value and its label, and the
// label's two text forms.
#include <string>

#include "platform/ui/ui.hpp"

namespace countdown {

/// The colour a countdown label turns near its end (and keeps).
inline constexpr nl::Color kRed{1, 0, 0, 1};

/// The value as a general number: whole values without decimals (119, -3).
std::string plain(float value);
/// "{0:00}:{1:00}" of minutes and seconds: each rounded to a whole number of
/// at least two digits, a minus sign in front of a negative one (02:05, -01:-03).
std::string minutes_seconds(float minutes, float seconds);

/// The countdown's working values, as the timer behaviours hold them.
struct Values {
  float& minutes;
  float& seconds;
  float& TimerVal;
  bool mm_ss;
  bool Stop;
};

/// One tick: the value falls by one unless stopped, the label shows it, and
/// below `red_below` the label turns red.
void tick(Values v, nl::Text* label, float red_below);

}  // namespace countdown
