// Traffic on the road: cars are ordinary vehicles with an AI driver in a lane,
// tagged "Traffic" (neither "Player" nor "Enemy", so no game trigger counts
// them), placed ahead of the followed vehicle and moved ahead again once it
// has left them behind.
#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/engine.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/render/scene_settings.hpp"
#include "platform/traffic/traffic_spawner.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace nl {
namespace {

constexpr float kCarMass = 1000;

struct Road {
  std::vector<glm::vec3> pts;
  std::vector<float> at;  // distance along the road to each point
  float length() const { return at.empty() ? 0 : at.back(); }

  explicit Road(const SceneObject& path) {
    for (auto& ch : path.children()) pts.push_back(ch->world_position());
    float s = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      if (i) s += glm::distance(pts[i - 1], pts[i]);
      at.push_back(s);
    }
  }
  /// Distance along the road of the point nearest to p.
  float project(glm::vec3 p) const {
    float best = 0, best_d = INFINITY;
    for (std::size_t i = 1; i < pts.size(); ++i) {
      const glm::vec3 seg = pts[i] - pts[i - 1];
      const float len2 = glm::dot(seg, seg);
      const float t = len2 > 0 ? std::clamp(glm::dot(p - pts[i - 1], seg) / len2, 0.0f, 1.0f) : 0.0f;
      const float d = glm::distance(p, pts[i - 1] + seg * t);
      if (d < best_d) {
        best_d = d;
        best = at[i - 1] + t * (at[i] - at[i - 1]);
      }
    }
    return best;
  }
  /// The segment (index of its end point) and the spot at distance s.
  int segment(float s) const {
    for (std::size_t i = 1; i < pts.size(); ++i)
      if (s <= at[i]) return static_cast<int>(i);
    return static_cast<int>(pts.size()) - 1;
  }
  glm::vec3 point(float s, float lane, glm::vec3& heading) const {
    const int i = segment(s);
    const glm::vec3 seg = pts[i] - pts[i - 1];
    const float len = at[i] - at[i - 1];
    heading = len > 0 ? glm::normalize(glm::vec3(seg.x, 0, seg.z)) : glm::vec3(0, 0, 1);
    const glm::vec3 right(heading.z, 0, -heading.x);
    const float t = len > 0 ? (s - at[i - 1]) / len : 0.0f;
    return pts[i - 1] + seg * t + right * lane;
  }
};

// Looked up once and kept while they stay active: a scene walk every step would cost more than the traffic.
SceneObject* road_of(TrafficSpawner& t, Ref<SceneObject>& cache) {
  if (t.road) return t.road.get();
  if (!cache) {
    if (auto* ai = t.engine().find_first<AIDriver>()) cache = ai->path;
  }
  return cache.get();
}

SceneObject* followed(TrafficSpawner& t, Ref<SceneObject>& cache) {
  if (t.around) return t.around.get();
  if (cache && cache->active_in_hierarchy()) return cache.get();
  cache.reset();
  t.engine().for_each_object([&](SceneObject& o) {
    if (!cache && o.tag == "Player" && o.active_in_hierarchy() && o.get_component<VehicleController>()) cache = Ref<SceneObject>(o);
  });
  return cache.get();
}

SceneObject& make_car(TrafficSpawner& t, int n) {
  SceneObject& car = t.engine().create_object("TrafficCar" + std::to_string(n), &t.object());
  car.tag = "Traffic";
  auto& v = car.add_component<VehicleController>();
  v.accepts_control = true;
  v.top_speed = t.car_speed;
  v.engine_torque = 1500;
  car.add_component<RigidBody>().mass = kCarMass;
  car.add_component<AIDriver>();
  SceneObject& body = t.engine().create_object("Body", &car);
  body.transform.local_position = {0, 0.7f, 0};
  body.transform.local_scale = {1.8f, 0.8f, 4.0f};
  body.add_component<MeshRenderer>();
  return car;
}

void place(TrafficSpawner& t, SceneObject& car, const Road& road, SceneObject& path, float s, std::size_t lane_index) {
  const float lane = t.lanes.empty() ? 0.0f : t.lanes[lane_index % t.lanes.size()];
  glm::vec3 heading;
  const glm::vec3 at = road.point(s, lane, heading);
  car.set_world_position(at + glm::vec3(0, 0.2f, 0));
  car.set_world_rotation(glm::angleAxis(std::atan2(heading.x, heading.z), glm::vec3(0, 1, 0)));
  if (auto* rb = car.get_component<RigidBody>()) {
    rb->velocity = heading * (t.car_speed / 3.6f);
    rb->angular_velocity = glm::vec3(0);
  }
  if (auto* ai = car.get_component<AIDriver>()) {
    ai->path = Ref<SceneObject>(path);
    ai->lane_offset = lane;
    ai->target_speed = t.car_speed;
    ai->next_point = road.segment(s);
  }
}

}  // namespace

void TrafficSpawner::on_physics_step() {
  std::erase_if(cars, [](const Ref<SceneObject>& c) { return !c || c->destroy_pending(); });
  SceneObject* path = road_of(*this, road_cache_);
  SceneObject* lead = followed(*this, lead_cache_);
  if (!path || !lead || path->child_count() < 2) return;
  const Road r(*path);
  const float here = r.project(lead->world_position());
  const int want = std::clamp(current_cars, 0, total_cars);
  const float gap = spawn_spread / static_cast<float>(std::max(want, 1));

  while (static_cast<int>(cars.size()) > want) {
    cars.back()->destroy();
    cars.pop_back();
  }
  for (std::size_t i = 0; i < cars.size(); ++i) {
    SceneObject& c = *cars[i];
    if (r.project(c.world_position()) < here - despawn_behind) {
      const float s = here + spawn_ahead + spawn_spread - gap * 0.5f;
      // Past the road's end a car has nowhere to go: it stays off the road.
      c.set_active(s < r.length());
      if (s < r.length()) place(*this, c, r, *path, s, i);
    }
  }
  while (static_cast<int>(cars.size()) < want) {
    const std::size_t i = cars.size();
    const float s = here + spawn_ahead + gap * static_cast<float>(i);
    SceneObject& c = make_car(*this, static_cast<int>(i));
    cars.emplace_back(c);
    place(*this, c, r, *path, std::min(s, r.length()), i);
    if (s >= r.length()) c.set_active(false);
  }
}

}  // namespace nl
