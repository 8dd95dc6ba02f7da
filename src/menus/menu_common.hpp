#pragma once
// Small steps that every menu screen shares.
#include <cstdint>
#include <string_view>

#include "platform/engine/handle.hpp"
#include "platform/engine/object.hpp"

namespace menus {

/// Shows or hides a screen the scene may have left unset.
inline void set_active(const nl::Ref<nl::SceneObject>& o, bool active) {
  if (o) o->set_active(active);
}

/// The sound manager's button click, when there is a sound manager.
void click();
/// The sound manager's sliding-panel sound, when there is a sound manager.
void sliding_sound();

/// Opens an address in the browser; an empty one (not configured) is logged
/// with `what` it should have been.
void open_page(std::string_view url, std::string_view what);

/// a + b without overflowing: XP and unlock counts stop at the int32 limits.
std::int32_t saturating_add(std::int32_t a, std::int32_t b);
std::int32_t saturating_sub(std::int32_t a, std::int32_t b);

}  // namespace menus
