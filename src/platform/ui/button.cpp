// Buttons: a press (the console's, or a pointer down and up on the button)
// reaches the bound operation at the next UI step of the frame loop.
#include "platform/engine/engine.hpp"
#include "platform/engine/statics.hpp"
#include "platform/scene_data/reflect.hpp"
#include "platform/ui/ui.hpp"

namespace nl {
namespace {

// There is one pointer, so at most one button is held down at a time.
Ref<Button> g_held;
const StaticReset g_reset([] { g_held.reset(); });

}  // namespace

std::function<void(Button&)>& Button::press_observer() {
  static std::function<void(Button&)> observer;
  return observer;
}

void Button::press() {
  if (!interactable || !is_active_and_enabled() || on_click.empty()) return;
  if (auto& observer = press_observer()) observer(*this);
  // The action is copied now: the press happened even if the button is gone
  // by the time the UI step runs it.
  engine().queue_ui_event([action = on_click] { invoke(action); });
}

void Button::on_pointer_down() { g_held = Ref<Button>(this); }

void Button::on_pointer_up() {
  const bool same = g_held.get() == this;
  g_held.reset();
  if (same) press();
}

// A button that goes away while held must not fire when it comes back and
// the pointer is released over it.
void Button::on_disable() {
  if (g_held.get() == this) g_held.reset();
}

void Button::cancel_held() { g_held.reset(); }

const Button* Button::held() { return g_held.get(); }

NL_REGISTER_TYPE(Button) {
  t.field("on_click", &Button::on_click)
      .field("interactable", &Button::interactable)
      .field("focus_when_shown", &Button::focus_when_shown)
      .op("press", &Button::press);
}

}  // namespace nl
