#include "platform/render/frame_rate_display.hpp"

namespace nl::frame_rate_display {
namespace {
constexpr const char* kKey = "ShowFrameRate";
}

// Any other saved number reads as shown: it was not written by a hidden display.
bool shown(Engine& e) { return e.has_prefs() && e.prefs().get_int(kKey, 0) != 0; }

void set_shown(Engine& e, bool on) {
  if (e.has_prefs()) e.prefs().set_int(kKey, on ? 1 : 0);
}

void on_input(Engine& e) {
  if (e.input().key_down(Key::F3)) set_shown(e, !shown(e));
}

}  // namespace nl::frame_rate_display
