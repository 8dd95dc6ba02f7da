#pragma once
// The speed effect: streaks at the screen's edges (the blur overlay's
// picture) that grow stronger the faster the player's car goes. It only
// fades its own image; whether the overlay shows at all is the game's call.
#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"

namespace nl {

class VehicleController;

class SpeedBlur : public Component {
 public:
  /// The car whose speed it follows; empty: the active vehicle tagged "Player".
  Ref<VehicleController> vehicle;
  /// From this speed (km/h) the image shows at `least`, at `full_kmh` and above at `most` (its alpha).
  float from_kmh = 40;
  float full_kmh = 160;
  float least = 0.2f;
  float most = 0.8f;

  void on_frame() override;

 private:
  Ref<VehicleController> found_;
};

}  // namespace nl
