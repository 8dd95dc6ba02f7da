#pragma once
// The HUD's speedometer: the player's vehicle speed as a whole number in the
// player's unit, the unit under it, and a dial filled by the share of the
// vehicle's top speed. It reads the vehicle tagged "Player" every frame.
#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/services/speed_unit.hpp"
#include "platform/ui/ui.hpp"

namespace nl {
class VehicleController;
}

class Speedometer : public nl::Behaviour {
 public:
  nl::Ref<nl::Text> SpeedText;
  nl::Ref<nl::Text> UnitText;
  /// Optional: its fill amount follows the speed over the top speed.
  nl::Ref<nl::Image> Dial;

  void on_start() override;
  void on_frame() override;

 private:
  nl::VehicleController* player();

  nl::Ref<nl::VehicleController> vehicle_;
  nl::SpeedUnit unit_ = nl::SpeedUnit::kmh;
  long shown_ = -1;
};
