#pragma once
// The unit a player reads road speeds in, from their locale's territory: miles
// an hour where the roads are signed in them, kilometres an hour elsewhere.
#include <string_view>

namespace nl {

enum class SpeedUnit { kmh, mph };

/// From a locale name as the environment gives it ("en_US.UTF-8", "de_DE@euro",
/// "C"): mph for the United States, the United Kingdom and Liberia.
SpeedUnit speed_unit_for_locale(std::string_view name);
/// The player's: the first of LC_ALL, LC_MEASUREMENT and LANG that is set.
SpeedUnit player_speed_unit();

/// "km/h" or "mph".
std::string_view speed_unit_label(SpeedUnit u);
/// A speed in km/h in `u`.
float speed_in(SpeedUnit u, float kmh);

}  // namespace nl
