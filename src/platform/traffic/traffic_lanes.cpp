// Traffic on the road: cars are ordinary vehicles with an AI driver in a lane,
// tagged "Traffic" (neither "Player" nor "Enemy", so no game trigger counts
// them), placed ahead of the followed vehicle and moved ahead again once it
// has left them behind. Away from the player's and the rival's cars they
// cruise their lane as kinematic bodies; near one (or once hit) they drive
// as full vehicles until they are moved ahead again.
#include <algorithm>
#include <cmath>
#include <string>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>

#include "platform/engine/engine.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/render/scene_settings.hpp"
#include "platform/render/vehicle_fx.hpp"
#include "platform/traffic/traffic_spawner.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/drawn_wheel.hpp"
#include "platform/vehicle/vehicle.hpp"
#include "platform/vehicle/vehicle_sound.hpp"

namespace nl {

struct TrafficSpawner::Road {
  const SceneObject* path = nullptr;
  glm::mat4 frame{0.0f};
  std::vector<glm::vec3> local;  // the points' local positions it was made from

  std::vector<glm::vec3> pts;
  std::vector<float> at;  // distance along the road to each point
  std::vector<glm::vec3> mid;  // each segment's middle and half its length, to pass over far ones
  std::vector<float> half;
  // Runs of kBlock segments: a middle and how far from it their points reach,
  // to pass over a far run at once.
  static constexpr std::size_t kBlock = 8;
  std::vector<glm::vec3> block_mid;
  std::vector<float> block_reach;
  float length() const { return at.empty() ? 0 : at.back(); }

  /// Whether this is still the road of `p`: its points' world positions come
  /// from nothing but their local positions and the path's world matrix.
  bool fits(const SceneObject& p) const {
    return path == &p && frame == p.world_matrix() && children_at(p, local);
  }

  explicit Road(const SceneObject& p) : path(&p), frame(p.world_matrix()) {
    for (auto& ch : p.children()) {
      local.push_back(ch->transform.local_position);
      pts.push_back(ch->world_position());
    }
    float s = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      if (i) {
        s += glm::distance(pts[i - 1], pts[i]);
        mid.push_back((pts[i - 1] + pts[i]) * 0.5f);
        half.push_back(glm::distance(pts[i - 1], pts[i]) * 0.5f);
      }
      at.push_back(s);
    }
    for (std::size_t first = 1; first < pts.size(); first += kBlock) {
      const std::size_t end = std::min(first + kBlock, pts.size());
      glm::vec3 lo = mid[first - 1], hi = lo;
      for (std::size_t i = first; i < end; ++i) {
        lo = glm::min(lo, mid[i - 1]);
        hi = glm::max(hi, mid[i - 1]);
      }
      const glm::vec3 c = (lo + hi) * 0.5f;
      float reach = 0;
      for (std::size_t i = first; i < end; ++i) reach = std::max(reach, glm::distance(c, mid[i - 1]) + half[i - 1]);
      block_mid.push_back(c);
      block_reach.push_back(reach * 1.0001f + 1e-3f);
    }
  }
  /// Distance along the road of the point nearest to p (the first such, on a
  /// tie). `hint` is the segment (index of its end point) to try first; it is
  /// set to the one found.
  float project(glm::vec3 p, int& hint) const {
    const std::size_t n = pts.size();
    float best = 0, best_d = INFINITY;
    std::size_t best_i = n;
    auto test = [&](std::size_t i) {
      const glm::vec3 seg = pts[i] - pts[i - 1];
      const float len2 = glm::dot(seg, seg);
      const float t = len2 > 0 ? std::clamp(glm::dot(p - pts[i - 1], seg) / len2, 0.0f, 1.0f) : 0.0f;
      const float d = glm::distance(p, pts[i - 1] + seg * t);
      if (d < best_d || (d == best_d && i < best_i)) {
        best_d = d;
        best_i = i;
        best = at[i - 1] + t * (at[i] - at[i - 1]);
      }
    };
    if (hint >= 1 && static_cast<std::size_t>(hint) < n) test(static_cast<std::size_t>(hint));
    for (std::size_t b = 0; b < block_mid.size(); ++b) {
      // No point of a run of segments is nearer than their middle less their reach:
      // a run that cannot come as near as the best so far cannot tie it either.
      const glm::vec3 run_off = p - block_mid[b];
      const float run_reach = best_d + block_reach[b];
      if (glm::dot(run_off, run_off) > run_reach * run_reach * 1.0001f + 1e-6f) continue;
      const std::size_t first = 1 + b * kBlock, end = std::min(first + kBlock, n);
      for (std::size_t i = first; i < end; ++i) {
        // No point of a segment is nearer than its middle less half its length.
        const glm::vec3 off = p - mid[i - 1];
        const float reach = best_d + half[i - 1];
        if (i != best_i && glm::dot(off, off) <= reach * reach * 1.0001f + 1e-6f) test(i);
      }
    }
    if (best_i < n) hint = static_cast<int>(best_i);
    return best;
  }
  /// The segment (index of its end point) and the spot at distance s.
  int segment(float s) const {
    for (std::size_t i = 1; i < pts.size(); ++i)
      if (s <= at[i]) return static_cast<int>(i);
    return static_cast<int>(pts.size()) - 1;
  }
  /// Where a car cruising in `lane` is at distance s, and its direction of
  /// travel (up or down a slope too). The lane is offset at the points, as
  /// the AI driver offsets its route, so the line has no step at a bend.
  glm::vec3 lane_point(float s, float lane, glm::vec3& dir) const {
    const int i = segment(s);
    const glm::vec3 a = pts[i - 1], b = pts[i];
    const float len = at[i] - at[i - 1];
    const float t = len > 0 ? std::clamp((s - at[i - 1]) / len, 0.0f, 1.0f) : 0.0f;
    dir = len > 0 ? (b - a) / len : glm::vec3(0, 0, 1);
    const glm::vec3 p0 = a + right_at(static_cast<std::size_t>(i) - 1) * lane;
    const glm::vec3 p1 = b + right_at(static_cast<std::size_t>(i)) * lane;
    return p0 + (p1 - p0) * t;
  }
  /// The right-hand side at point k: along the segment that starts there (the last point: that ends there).
  glm::vec3 right_at(std::size_t k) const {
    const std::size_t from = k + 1 < pts.size() ? k : k - 1;
    const glm::vec3 d(pts[from + 1].x - pts[from].x, 0, pts[from + 1].z - pts[from].z);
    return glm::length(d) > 1e-4f ? glm::normalize(glm::vec3(d.z, 0, -d.x)) : glm::vec3(0);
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

namespace {

constexpr float kCarMass = 1000;
// Height of a cruising car's origin over its lane's line: where the full
// vehicle's suspension holds it on the road (measured), so a car that turns
// into one neither drops nor jumps.
constexpr float kRideHeight = -0.063f;
// Watched vehicles are looked up again this often (game seconds), and at once after objects come or go.
constexpr double kWatchersEvery = 5.0;
constexpr double kWatchersAtMost = 0.25;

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
  auto& body = car.add_component<RigidBody>();
  body.mass = kCarMass;
  body.is_kinematic = true;  // cruising from the start: place() puts it in its lane
  car.add_component<AIDriver>();
  car.add_component<TrafficCar>();
  if (t.car_sound) car.add_component<VehicleSound>().take_settings(*t.car_sound);
  // Looks only: a body with a cabin and windows on four rolling wheels, in
  // the paint its number picks (mixed, so neighbours differ) — no random draw.
  auto paint = [&](const char* path) {
    SceneObject* o = t.engine().find(path);
    return Ref<Material>(o ? o->get_component<Material>() : nullptr);
  };
  std::uint32_t pick = static_cast<std::uint32_t>(n) * 0x9E3779B1u;
  pick ^= pick >> 15;
  const Ref<Material> paintwork = t.paints.empty() ? paint("Assets/Materials/Traffic") : t.paints[pick % t.paints.size()];
  const Ref<Material> tyre = paint("Assets/Materials/Tyre"), glass = paint("Assets/Materials/Glass"),
                      rim = paint("Assets/Materials/Rim");
  auto part = [&](SceneObject& parent, const char* name, glm::vec3 at, glm::vec3 size, const char* mesh,
                  const Ref<Material>& mat) -> SceneObject& {
    SceneObject& o = t.engine().create_object(name, &parent);
    o.transform.local_position = at;
    o.transform.local_scale = size;
    auto& mr = o.add_component<MeshRenderer>();
    mr.mesh = mesh;
    if (mat) mr.materials = {mat};
    return o;
  };
  part(car, "Body", {0, 0.7f, 0}, {1.8f, 0.8f, 4.0f}, "car_body", paintwork);
  SceneObject& cabin = part(car, "Cabin", {0, 1.4f, -0.3f}, {1.55f, 0.6f, 2.0f}, "car_cabin", paintwork);
  part(cabin, "Windows", {0, 0, 0}, {1, 1, 1}, "car_windows", glass);
  for (float x : {-0.85f, 0.85f})
    for (float z : {-1.3f, 1.3f}) {
      SceneObject& w = part(car, "Wheel", {x, 0.35f, z}, {0.35f, 0.7f, 0.7f}, "wheel", tyre);
      auto& drawn = w.add_component<DrawnWheel>();
      drawn.steers = z > 0;
      part(w, "Hub", {0, 0, 0}, {1, 1, 1}, "wheel_hub", rim);
    }
  car.add_component<CarLights>();
  // Smoke when it slides as a full vehicle; the racers' effects come first.
  car.add_component<TyreEffects>().budget = 0.5f;
  return car;
}

/// Puts a cruising car at distance s in its lane, facing along it. Its
/// velocity is what it moved since it was last put (`dt` seconds ago), or
/// the traffic's speed along the road when it was put somewhere new.
void cruise_to(const TrafficSpawner& t, SceneObject& car, const auto& road, TrafficCar& tc, float dt, bool jump) {
  glm::vec3 dir;
  const glm::vec3 at = road.lane_point(tc.along, tc.lane, dir) + glm::vec3(0, kRideHeight, 0);
  const float flat = std::hypot(dir.x, dir.z);
  const glm::quat yaw = glm::angleAxis(std::atan2(dir.x, dir.z), glm::vec3(0, 1, 0));
  const glm::quat pitch = glm::angleAxis(-std::atan2(dir.y, flat), glm::vec3(1, 0, 0));
  if (RigidBody* rb = tc.body()) {
    rb->is_kinematic = true;
    rb->velocity = jump || !(dt > 0) ? dir * (t.car_speed / 3.6f) : (at - car.world_position()) / dt;
    rb->angular_velocity = glm::vec3(0);
  }
  car.set_world_position(at);
  car.set_world_rotation(yaw * pitch);
}

void place(TrafficSpawner& t, SceneObject& car, const auto& road, SceneObject& path, float s, std::size_t lane_index) {
  const float lane = t.lanes.empty() ? 0.0f : t.lanes[lane_index % t.lanes.size()];
  if (auto* tc = car.get_component<TrafficCar>()) {
    tc->cruising = true;
    tc->hit = false;
    tc->along = s;
    tc->lane = lane;
    cruise_to(t, car, road, *tc, 0, true);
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
  if (!road_ || !road_->fits(*path)) road_ = std::make_shared<Road>(*path);
  const Road& r = *road_;
  const float here = r.project(lead->world_position(), lead_segment_);
  const int want = std::clamp(current_cars, 0, total_cars);
  const float gap = spawn_spread / static_cast<float>(std::max(want, 1));

  while (static_cast<int>(cars.size()) > want) {
    cars.back()->destroy();
    cars.pop_back();
  }
  car_states_.resize(cars.size());
  for (std::size_t i = 0; i < cars.size(); ++i) {
    SceneObject& c = *cars[i];
    const TrafficCar* tc = c.get_component(car_states_[i]);
    float at = 0;
    if (tc && tc->cruising) {
      at = tc->along;
    } else {
      const auto* ai = c.get_component<AIDriver>();
      int hint = ai ? ai->next_point : 1;
      at = r.project(c.world_position(), hint);
    }
    if (at < here - despawn_behind) {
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
  drive_cars(r);
}

void TrafficSpawner::drive_cars(const Road& r) {
  Engine& e = engine();
  const double now = e.time().game_time();
  const double since = now - watchers_at_;
  if (watchers_at_ < 0 || since < 0 || since >= kWatchersEvery ||
      (e.structure_stamp() != watchers_stamp_ && since >= kWatchersAtMost)) {
    watchers_.clear();
    e.for_each_object([&](SceneObject& o) {
      if ((o.tag == "Player" || o.tag == "Enemy") && o.get_component<VehicleController>()) watchers_.emplace_back(o);
    });
    watchers_at_ = now;
    watchers_stamp_ = e.structure_stamp();
  }
  const float reach2 = full_radius * full_radius;
  auto watched = [&](glm::vec3 p) {
    for (const Ref<SceneObject>& w : watchers_) {
      if (!w || !w->active_in_hierarchy()) continue;
      const glm::vec3 d = w->world_position() - p;
      if (glm::dot(d, d) < reach2) return true;
    }
    return false;
  };
  const float dt = e.time().fixed_step();
  car_states_.resize(cars.size());
  for (std::size_t i = 0; i < cars.size(); ++i) {
    SceneObject& c = *cars[i];
    TrafficCar* tc = c.get_component(car_states_[i]);
    if (!tc || !tc->cruising || !c.active_in_hierarchy()) continue;
    // At the road's end it drives on as a full car would.
    if (tc->hit || watched(c.world_position()) || tc->along + car_speed / 3.6f * dt >= r.length()) {
      // From here on its wheels, engine and AI driver carry it, from the speed it cruised at.
      tc->cruising = false;
      if (RigidBody* rb = tc->body()) rb->is_kinematic = false;
      if (auto* ai = c.get_component<AIDriver>()) ai->next_point = r.segment(tc->along);
      continue;
    }
    tc->along += car_speed / 3.6f * dt;
    cruise_to(*this, c, r, *tc, dt, false);
  }
}

}  // namespace nl
