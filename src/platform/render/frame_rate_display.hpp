#pragma once
// Whether the frame rate shows in the window's top left corner. One setting,
// turned by F3 and by the settings panel's switch, saved in the preference
// store ("ShowFrameRate", 1 shown, 0 or never written hidden) so that the
// next start shows it the same way.
#include "platform/engine/engine.hpp"

namespace nl::frame_rate_display {

bool shown(Engine& e);
void set_shown(Engine& e, bool on);

/// At the input step: F3 turns it on or off.
void on_input(Engine& e);

}  // namespace nl::frame_rate_display
