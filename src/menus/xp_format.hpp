#pragma once
// The XP labels' two number forms: plain digits, and digits grouped the way
// the player's locale groups them ("n0": no decimals).
#include <cstdint>
#include <string>

namespace menus {

/// "12000", "-1100".
std::string plain_xp(std::int32_t value);
/// "12,000" where the locale groups thousands with commas. A locale without
/// digit grouping (C, POSIX) falls back to groups of three with ','.
std::string grouped_xp(std::int32_t value);

}  // namespace menus
