#pragma once
// Spawns the traffic cars that drive a road's lanes.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"

namespace nl {

class Material;
class RigidBody;
class TrafficCar;
class VehicleSound;

class TrafficSpawner : public Component {
 public:

  /// How many traffic cars the road holds at most.
  std::int32_t total_cars = 0;
  /// How many are on the road now; never more than total_cars.
  std::int32_t current_cars = 0;

  /// Sets both counts (negative values count as 0; current is kept within total).
  void set_counts(std::int32_t total, std::int32_t current);

  // ---- Driving the lanes --------------------------------------------------------
  /// The road: its children, in order, are points down its middle. Empty: the
  /// path of the first active AI driver (the opponent's road).
  Ref<SceneObject> road;
  /// Lanes as offsets to the right of the road's middle, metres; cars take them in turn.
  std::vector<float> lanes{-1.8f, 1.8f};
  /// Traffic speed, km/h.
  float car_speed = 50;
  /// Cars are placed this far (m, along the road) ahead of the followed vehicle,
  /// spread over the next `spawn_spread` metres, and taken off the road once
  /// they fall `despawn_behind` metres behind it.
  float spawn_ahead = 40;
  float spawn_spread = 120;
  float despawn_behind = 30;
  /// The vehicle the traffic stays around; empty: the first active object tagged "Player".
  Ref<SceneObject> around;
  /// What every traffic car sounds like (its clips and tuning); empty: silent cars.
  Ref<VehicleSound> car_sound;
  /// Within this distance (m) of a vehicle tagged "Player" or "Enemy" a car
  /// drives as a full vehicle (wheels, engine, its AI driver, contacts) and
  /// stays one until it is moved ahead again; farther off it cruises its lane
  /// at `car_speed` as a kinematic body, which costs next to nothing. So every
  /// car that a player's or a rival's car can reach behaves as a vehicle.
  float full_radius = 30;
  /// The paints the cars come in, one per car picked from its number (the
  /// same car always wears the same); empty: the scene's "Traffic" material.
  std::vector<Ref<Material>> paints;

  /// Keeps current_cars cars on the road near the followed vehicle.
  void on_physics_step() override;
  /// The cars now on the road.
  std::vector<Ref<SceneObject>> cars;
  // ---- end of driving the lanes --------------------------------------------------

 private:
  Ref<SceneObject> road_cache_, lead_cache_;
  std::vector<Ref<TrafficCar>> car_states_;  // each car's, by its index in `cars`
  std::vector<Ref<SceneObject>> watchers_;  // active "Player" and "Enemy" vehicles
  double watchers_at_ = -1;                // game time they were looked up
  std::uint64_t watchers_stamp_ = 0;
  struct Road;
  /// Moves the cruising cars on; those near a watched vehicle, or hit, become full vehicles.
  void drive_cars(const Road& r);
  std::shared_ptr<Road> road_;  // the road's points, worked out again once they move
  int lead_segment_ = 1;        // where the followed vehicle was last found on it
};

/// One traffic car's place on the road while it cruises, and whether it
/// still does. On every car the spawner makes.
class TrafficCar : public Component {
 public:
  /// Cruising: a kinematic body moved along its lane; otherwise a full vehicle.
  bool cruising = true;
  /// Distance along the road (m) and the lane's offset to the right of its middle.
  float along = 0;
  float lane = 0;
  /// Touched by another body since it was last placed: a full vehicle from then on.
  bool hit = false;
  void on_contact(SceneObject& other) override;
  RigidBody* body() const;

 private:
  mutable Ref<RigidBody> body_;  // looked up once: asked for on every step
};

}  // namespace nl
