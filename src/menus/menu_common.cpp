/*
 * Holds the menu screens' shared click sounds, page opening and overflow-proof arithmetic. The two
 * saturating functions compute in 64 bits and leave the limits to one clamp.
 */
#include "menus/menu_common.hpp"

#include <cstdint>
#include <limits>

#include "audio/sound_manager_script.hpp"
#include "platform/engine/log.hpp"
#include "platform/services/services.hpp"

namespace menus {

void click() {
  if (auto* sm = SoundManager_Script::_instance.get()) sm->buttonClickSound();
}

void sliding_sound() {
  if (auto* sm = SoundManager_Script::_instance.get()) sm->slidingClickSound();
}

void open_page(std::string_view url, std::string_view what) {
  if (url.empty()) {
    nl::log::warnf("menu: no {} is configured", what);
    return;
  }
  nl::services::open_url(url);
}

namespace {
// Expects the exact result: 2147483647 + 1 arrives as 2147483648 and returns as 2147483647.
std::int32_t clamp_to_int32(std::int64_t sum) {
  if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(sum);
}
}  // namespace

// Casting one operand widens the other too, so the addition itself can't overflow; casting the
// finished sum would be too late.
std::int32_t saturating_add(std::int32_t a, std::int32_t b) { return clamp_to_int32(static_cast<std::int64_t>(a) + b); }
std::int32_t saturating_sub(std::int32_t a, std::int32_t b) { return clamp_to_int32(static_cast<std::int64_t>(a) - b); }

}  // namespace menus
