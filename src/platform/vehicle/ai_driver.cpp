#include "platform/vehicle/ai_driver.hpp"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/engine.hpp"
#include "platform/engine/object.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene_data/reflect.hpp"
#include "platform/vehicle/ai_avoidance.hpp"
#include "platform/vehicle/bend_speed.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace nl {
namespace {

constexpr float kFullLockRad = 0.5f;   // aiming this far off turns the wheel fully
constexpr float kBendSlowdown = 0.5f;  // at full lock the driver holds half its speed
constexpr float kSpeedBand = 8;        // km/h over which the pedal goes from open to shut

glm::vec3 flat(glm::vec3 v) { return {v.x, 0, v.z}; }

}  // namespace

void AIDriver::on_enable() {
  if (auto* v = get_component<VehicleController>()) v->ai_controlled = true;
  ai::seen(*this);
}

void AIDriver::on_disable() { ai::unseen(*this); }

std::vector<glm::vec3> AIDriver::route() const {
  std::vector<glm::vec3> pts;
  if (SceneObject* p = path.get()) {
    for (auto& ch : p->children()) pts.push_back(ch->world_position());
  } else {
    pts = points;
  }
  if (lane_offset != 0 && pts.size() >= 2) {
    std::vector<glm::vec3> shifted(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const glm::vec3 d = flat(pts[std::min(i + 1, pts.size() - 1)] - pts[i == pts.size() - 1 ? i - 1 : i]);
      const glm::vec3 right = glm::length(d) > 1e-4f ? glm::normalize(glm::vec3(d.z, 0, -d.x)) : glm::vec3(0);
      shifted[i] = pts[i] + right * lane_offset;
    }
    pts = std::move(shifted);
  }
  return pts;
}

const std::vector<glm::vec3>& AIDriver::current_route() {
  // A point's world position comes from nothing but its local position and
  // the path's world matrix.
  SceneObject* p = path.get();
  const glm::mat4 frame = p ? p->world_matrix() : glm::mat4(0.0f);
  bool same = route_valid_ && route_path_ == p && route_lane_ == lane_offset && route_frame_ == frame;
  if (p) {
    same = same && children_at(*p, route_from_);
    if (!same) {
      route_from_.clear();
      for (const auto& ch : p->children()) route_from_.push_back(ch->transform.local_position);
    }
  } else {
    same = same && points == route_from_;
    if (!same) route_from_ = points;
  }
  if (!same) {
    route_ = route();
    bends_ = BendProfile(route_);
    route_path_ = p;
    route_lane_ = lane_offset;
    route_frame_ = frame;
    route_valid_ = true;
  }
  return route_;
}

void AIDriver::on_physics_step() {
  auto* v = object().get_component(vehicle_);
  if (!v || !v->accepts_control) return;
  // A kinematic vehicle goes where the game puts it: nothing to steer.
  if (const RigidBody* rb = v->body(); rb && rb->is_kinematic) return;
  const std::vector<glm::vec3>& pts = current_route();
  if (pts.size() < 2) return;
  const int n = static_cast<int>(pts.size());
  SceneObject& o = object();
  const glm::vec3 pos = o.world_position();

  // Move on to the next segment once the car is past the end of this one.
  next_point = std::clamp(next_point, 1, n - 1);
  for (int guard = 0; guard < n; ++guard) {
    const glm::vec3 a = pts[next_point - 1], b = pts[next_point];
    const glm::vec3 seg = flat(b - a);
    const float len2 = glm::dot(seg, seg);
    if (len2 < 1e-6f || glm::dot(flat(pos - a), seg) >= len2) {
      if (next_point < n - 1) ++next_point;
      else if (loop) next_point = 1;
      else break;
    } else {
      break;
    }
  }

  // Aim a look-ahead distance down the path from the car's nearest point on it.
  glm::vec3 a = pts[next_point - 1], b = pts[next_point];
  glm::vec3 seg = flat(b - a);
  float len = glm::length(seg);
  const float along = len > 1e-4f ? std::clamp(glm::dot(flat(pos - a), seg) / len, 0.0f, len) : 0.0f;
  float left = look_ahead + along;
  int i = next_point;
  glm::vec3 aim = a;
  while (true) {
    if (left <= len || (i >= n - 1 && !loop)) {
      glm::vec3 dir = len > 1e-4f ? seg / len : glm::vec3(0, 0, 1);
      aim = a + dir * left;  // past the last point: straight on
      break;
    }
    left -= len;
    i = (i >= n - 1) ? 1 : i + 1;
    a = pts[i - 1];
    b = pts[i];
    seg = flat(b - a);
    len = glm::length(seg);
  }

  float speed_cap = INFINITY;
  if (avoid_traffic) {
    const glm::vec3 along = len > 1e-4f ? seg / len : glm::vec3(0, 0, 1);
    const ai::TrafficCall call = ai::read_traffic(*this, *v, along);
    dodge_line = call.line;
    speed_cap = call.speed_cap_kmh;
    const float step = kDodgeRate * engine().time().fixed_step();
    dodge += std::clamp(dodge_line - dodge, -step, step);
    aim += glm::vec3(along.z, 0, -along.x) * dodge;
  }

  const glm::vec3 local = glm::inverse(o.world_rotation()) * (aim - pos);
  const float off = std::atan2(local.x, local.z);  // positive: the aim is to the right
  const float steer = std::clamp(off / kFullLockRad, -1.0f, 1.0f);
  // Slow for the bends ahead in time, not only once the wheel is turned.
  const float bend = bends_.speed_kmh(static_cast<std::size_t>(next_point), pos);
  const float want = std::min(speed_cap, std::min(target_speed > 0 ? target_speed : v->top_speed, bend) *
                                             (1 - kBendSlowdown * std::abs(steer)));
  const float kmh = v->speed_kmh();
  v->steer_input = steer;
  v->throttle_input = std::clamp((want - kmh) / kSpeedBand, 0.0f, 1.0f);
  v->brake_input = std::clamp((kmh - want - kSpeedBand) / kSpeedBand, 0.0f, 1.0f);
  v->handbrake_input = 0;
}

NL_REGISTER_TYPE(AIDriver) {
  t.field("path", &AIDriver::path)
      .field("points", &AIDriver::points)
      .field("lane_offset", &AIDriver::lane_offset)
      .field("target_speed", &AIDriver::target_speed)
      .field("look_ahead", &AIDriver::look_ahead)
      .field("loop", &AIDriver::loop)
      .field("next_point", &AIDriver::next_point)
      .field("avoid_traffic", &AIDriver::avoid_traffic)
      .field("dodge_lanes", &AIDriver::dodge_lanes)
      .field("dodge_line", &AIDriver::dodge_line)
      .field("dodge", &AIDriver::dodge);
}

}  // namespace nl
