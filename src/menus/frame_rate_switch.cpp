/*
 * Flips the saved frame rate setting and makes the marker match. No copy of the state is kept
 * here: show_state reads it afresh each time.
 */
#include "menus/frame_rate_switch.hpp"

#include "menus/menu_common.hpp"
#include "platform/engine/engine.hpp"
#include "platform/render/frame_rate_display.hpp"
#include "platform/scene_data/reflect.hpp"

NL_REGISTER_TYPE(FrameRateSwitch) {
  t.field("marker", &FrameRateSwitch::marker);
  t.op("toggle", &FrameRateSwitch::toggle);
}

void FrameRateSwitch::toggle() {
  menus::click();
  nl::frame_rate_display::set_shown(engine(), !nl::frame_rate_display::shown(engine()));
  show_state();
}

void FrameRateSwitch::show_state() {
  const bool on = nl::frame_rate_display::shown(engine());
  // Runs every frame, so the marker is touched only on a change.
  if (marker && marker->active_self() != on) marker->set_active(on);
}
