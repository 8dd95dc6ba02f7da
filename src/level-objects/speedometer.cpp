#include "level-objects/speedometer.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/engine.hpp"
#include "platform/engine/object.hpp"
#include "platform/scene_data/reflect.hpp"
#include "platform/vehicle/vehicle.hpp"

void Speedometer::on_start() {
  unit_ = nl::player_speed_unit();
  if (UnitText) UnitText->text = std::string(nl::speed_unit_label(unit_));
  shown_ = -1;
}

nl::VehicleController* Speedometer::player() {
  nl::VehicleController* v = vehicle_.get();
  if (v && v->enabled() && v->object().active_in_hierarchy() && v->object().tag == "Player") return v;
  // The level picks the player's vehicle at start-up; look again only when it changes.
  vehicle_.reset();
  engine().for_each_active<nl::VehicleController>([&](nl::VehicleController& c) {
    if (!vehicle_ && c.object().tag == "Player") vehicle_ = nl::Ref<nl::VehicleController>(&c);
  });
  return vehicle_.get();
}

void Speedometer::on_frame() {
  const nl::VehicleController* v = player();
  const float kmh = v ? std::abs(v->speed_kmh()) : 0.0f;
  // Whole units shown, as a dial reads: a car creeping at 0.6 km/h shows 0.
  const long n = static_cast<long>(nl::speed_in(unit_, kmh));
  // Only a change of the number rewrites the label.
  if (n != shown_ && SpeedText) {
    SpeedText->text = std::to_string(n);
    shown_ = n;
  }
  if (Dial) Dial->fill_amount = v && v->top_speed > 0 ? std::clamp(kmh / v->top_speed, 0.0f, 1.0f) : 0.0f;
}

NL_REGISTER_TYPE(Speedometer) {
  t.field("SpeedText", &Speedometer::SpeedText).field("UnitText", &Speedometer::UnitText).field("Dial", &Speedometer::Dial);
}
