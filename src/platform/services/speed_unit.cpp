/*
 * Picks mph or km/h from the territory part of a locale name and converts speeds that are given in
 * km/h.
 */
#include "platform/services/speed_unit.hpp"

#include <array>
#include <cstdlib>

namespace nl {

SpeedUnit speed_unit_for_locale(std::string_view name) {
  // language[_TERRITORY][.codeset][@modifier]
  const auto us = name.find('_');
  if (us == std::string_view::npos) return SpeedUnit::kmh;
  std::string_view territory = name.substr(us + 1);
  // Cuts off codeset and modifier: en_GB.UTF-8 leaves GB, which gives mph. With neither present
  // the whole rest is kept.
  territory = territory.substr(0, territory.find_first_of(".@"));
  constexpr std::array<std::string_view, 3> kMiles{"US", "GB", "LR"};
  for (std::string_view t : kMiles)
    if (territory == t) return SpeedUnit::mph;
  return SpeedUnit::kmh;
}

SpeedUnit player_speed_unit() {
  // An empty variable counts as unset; the first non-empty one decides, even when it names no
  // territory.
  for (const char* var : {"LC_ALL", "LC_MEASUREMENT", "LANG"})
    if (const char* v = std::getenv(var); v && *v) return speed_unit_for_locale(v);
  return SpeedUnit::kmh;
}

std::string_view speed_unit_label(SpeedUnit u) { return u == SpeedUnit::mph ? "mph" : "km/h"; }

float speed_in(SpeedUnit u, float kmh) { return u == SpeedUnit::mph ? kmh / 1.609344f : kmh; }

}  // namespace nl
