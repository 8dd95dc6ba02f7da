#pragma once
// The settings panel's "show frame rate" switch. It shows the one saved
// setting that F3 also turns, so its marker follows a key press made while
// the panel is open.
#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/object.hpp"

class FrameRateSwitch : public nl::Behaviour {
 public:
  /// Shown while the frame rate is.
  nl::Ref<nl::SceneObject> marker;

  /// Click; the frame rate shows if it was hidden, hides if it showed.
  void toggle();

  void on_enable() override { show_state(); }
  void on_frame() override { show_state(); }

 private:
  void show_state();
};
