/*
 * Keeps the spawner's two car counts consistent, records contacts on a traffic car, and registers
 * both components' fields by name for reflection. A contact only raises a flag on the car; nothing
 * here acts on it or lowers it again.
 */
#include "platform/traffic/traffic_spawner.hpp"

#include <algorithm>

#include "platform/engine/object.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/render/scene_settings.hpp"
#include "platform/scene_data/reflect.hpp"
#include "platform/vehicle/vehicle_sound.hpp"

namespace nl {

void TrafficSpawner::set_counts(std::int32_t total, std::int32_t current) {
  // The total is settled first because the clamp below uses it as its upper bound, which must not
  // be under 0. For example, (3, 5) gives 3 and 3, and (-2, 4) gives 0 and 0.
  total_cars = std::max(total, 0);
  current_cars = std::clamp(current, 0, total_cars);
}

NL_REGISTER_TYPE(TrafficSpawner) {
  t.field("total_cars", &TrafficSpawner::total_cars)
      .field("current_cars", &TrafficSpawner::current_cars)
      .field("road", &TrafficSpawner::road)
      .field("lanes", &TrafficSpawner::lanes)
      .field("car_speed", &TrafficSpawner::car_speed)
      .field("spawn_ahead", &TrafficSpawner::spawn_ahead)
      .field("spawn_spread", &TrafficSpawner::spawn_spread)
      .field("despawn_behind", &TrafficSpawner::despawn_behind)
      .field("around", &TrafficSpawner::around)
      .field("car_sound", &TrafficSpawner::car_sound)
      .field("full_radius", &TrafficSpawner::full_radius)
      .field("paints", &TrafficSpawner::paints)
      .field("cars", &TrafficSpawner::cars);
}

void TrafficCar::on_contact(SceneObject& /*other*/) { hit = true; }

// The lookup goes through the mutable handle, so this const method can still keep what it found.
RigidBody* TrafficCar::body() const { return object().get_component(body_); }

NL_REGISTER_TYPE(TrafficCar) {
  t.field("cruising", &TrafficCar::cruising)
      .field("along", &TrafficCar::along)
      .field("lane", &TrafficCar::lane)
      .field("hit", &TrafficCar::hit);
}

}  // namespace nl
