/*
 * Flips the saved ghost preference on a click and makes the marker match. toggle calls show_state
 * itself, since otherwise the marker is refreshed only on enabling.
 */
#include "menus/ghost_switch.hpp"

#include "menus/menu_common.hpp"
#include "platform/engine/engine.hpp"
#include "platform/scene_data/reflect.hpp"
#include "replays/ghost.hpp"

NL_REGISTER_TYPE(GhostSwitch) {
  t.field("marker", &GhostSwitch::marker);
  t.op("toggle", &GhostSwitch::toggle);
}

void GhostSwitch::toggle() {
  menus::click();
  nl::replays::set_ghosts_on(engine().prefs(), !nl::replays::ghosts_on(engine().prefs()));
  show_state();
}

void GhostSwitch::show_state() {
  const bool on = nl::replays::ghosts_on(engine().prefs());
  // An unset marker is skipped; the preference still flips.
  if (marker && marker->active_self() != on) marker->set_active(on);
}
