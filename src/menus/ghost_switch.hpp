#pragma once
// The settings panel's "ghost car" switch: whether a career level with a best
// run kept shows that run's see-through car (saved as "Ghosts", on at first).
#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/object.hpp"

class GhostSwitch : public nl::Behaviour {
 public:
  /// Shown while ghosts are on.
  nl::Ref<nl::SceneObject> marker;

  /// Click; ghosts go off if they were on, on if they were off.
  void toggle();

  void on_enable() override { show_state(); }

 private:
  void show_state();
};
