#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "app/autopilot.hpp"
#include "level-play/nitro_input.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/object.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/traffic/traffic_spawner.hpp"
#include "platform/vehicle/bend_speed.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace nl::app {
namespace {

glm::vec3 flat(glm::vec3 v) { return {v.x, 0, v.z}; }
glm::vec3 right_of(glm::vec3 d) { return {d.z, 0, -d.x}; }

// The steering angle (radians) that gives full lock.
constexpr float kFullLockRad = 0.5f;
// Over the bend limit by this much (km/h) the brake is fully down.
constexpr float kBrakeBand = 10;
// The nitro is kept for when the bends ahead leave this much speed (km/h) to gain.
constexpr float kBoostRoom = 25;
// The road's lanes are this far apart; a car this close sideways is in the line.
constexpr float kLaneSpacing = 3.6f;
constexpr float kInLine = 2.4f;
// Cars from this far behind (beside, for a lane change) to this far ahead count.
constexpr float kSeeBehind = 7, kSeeRivalBehind = 15, kSeeAhead = 90;
// Room kept to a car ahead, metres, and the deceleration counted on to keep it.
constexpr float kKeepGap = 12, kFollowDecel = 5, kCrawlKmh = 20;
constexpr float kDodgeRate = 4;  // m/s sideways

// A player racing for the line takes the bends closer to the limit than the computer drivers do.
BendSpeedSettings racing_line() {
  BendSpeedSettings s;
  s.lateral_accel = 7.5f;
  s.braking_decel = 6.0f;
  return s;
}

struct OnPath {
  float s;        // distance along the path
  float lateral;  // metres right of it
  std::size_t seg;  // end point of the segment
};

// Segments i (end points) from 1 + kBlock * k on make block k.
constexpr std::size_t kBlock = 8;

OnPath project(const std::vector<glm::vec3>& pts, const std::vector<float>& at, const std::vector<glm::vec3>& spans,
               const std::vector<glm::vec3>& blocks, std::size_t from, std::size_t to, glm::vec3 p) {
  OnPath best{0, 0, 1};
  float best_d = std::numeric_limits<float>::infinity();
  std::size_t best_i = 0;
  auto test = [&](std::size_t i) {
    const glm::vec3 seg = flat(pts[i] - pts[i - 1]);
    const float len2 = glm::dot(seg, seg);
    const float t = len2 > 0 ? std::clamp(glm::dot(flat(p - pts[i - 1]), seg) / len2, 0.0f, 1.0f) : 0.0f;
    const glm::vec3 near = pts[i - 1] + seg * t;
    const float d = glm::length(flat(p - near));
    // The first segment of the nearest, whatever order they are tried in.
    if (d < best_d || (d == best_d && i < best_i)) {
      best_d = d;
      best_i = i;
      const glm::vec3 dir = len2 > 0 ? seg / std::sqrt(len2) : glm::vec3(0, 0, 1);
      best = {at[i - 1] + t * (at[i] - at[i - 1]), glm::dot(flat(p - near), right_of(dir)), i};
    }
  };
  auto off2 = [&](std::size_t i) {
    const float ox = p.x - spans[i - 1].x, oz = p.z - spans[i - 1].y;
    return ox * ox + oz * oz;
  };
  // No point of a segment is nearer than its middle less half its length: a
  // segment that cannot come as near as the best so far cannot tie it either.
  auto try_segment = [&](std::size_t i) {
    const float reach = best_d + spans[i - 1].z;
    if (off2(i) <= reach * reach * 1.0001f + 1e-6f) test(i);
  };
  const std::size_t first = std::max<std::size_t>(from, 1), end = std::min(to, pts.size());
  if (first >= end) return best;
  // The same of a block, with room for rounding: one whose circle stays
  // farther than the best so far holds no segment that could tie it.
  const std::size_t b0 = (first - 1) / kBlock, b1 = (end - 2) / kBlock + 1;
  std::array<float, 16> gap_buf;
  std::vector<float> gap_big;
  float* gap = gap_buf.data();
  if (b1 - b0 > gap_buf.size()) {
    gap_big.resize(b1 - b0);
    gap = gap_big.data();
  }
  std::size_t nearest = b0;
  for (std::size_t b = b0; b < b1; ++b) {
    const glm::vec3& c = blocks[b];
    gap[b - b0] = std::sqrt((p.x - c.x) * (p.x - c.x) + (p.z - c.y) * (p.z - c.y)) - c.z;
    if (gap[b - b0] < gap[nearest - b0]) nearest = b;
  }
  auto block = [&](std::size_t b) {
    const std::size_t lo = std::max(first, 1 + b * kBlock), hi = std::min(end, 1 + (b + 1) * kBlock);
    for (std::size_t i = lo; i < hi; ++i) try_segment(i);
  };
  // The nearest block first: the best so far is then close, and most of the
  // rest fall to the test.
  block(nearest);
  for (std::size_t b = b0; b < b1; ++b)
    if (b != nearest && gap[b - b0] <= best_d * 1.001f + 1e-2f) block(b);
  return best;
}

/// The other vehicles on the road: the traffic and the rivals.
std::vector<SceneObject*> others(const PathFollower& f) {
  std::vector<SceneObject*> out;
  if (TrafficSpawner* t = f.traffic.get())
    for (auto& c : t->cars)
      if (c && c->active_in_hierarchy()) out.push_back(c.get());
  for (auto& r : f.rivals)
    if (r && r->active_in_hierarchy()) out.push_back(r.get());
  return out;
}

}  // namespace

void apply_pedals(VehicleController& v, const Pedals& p) {
  v.throttle_input = p.throttle;
  v.brake_input = p.brake;
  v.steer_input = p.steer;
  v.handbrake_input = p.handbrake;
  v.boost_input = p.boost;
}

void PathFollower::drive(const VehicleController& v, Pedals& out) {
  SceneObject& o = v.object();
  const glm::vec3 pos = o.world_position();
  out.throttle = 1;
  out.brake = 0;
  out.handbrake = 0;
  // Nitro whenever there is some, as a player racing for the line would.
  out.boost = v.nitro_reserve > 0 ? nitro::kFullBoost : 1.0f;
  if (points.size() < 2) {
    out.steer = 0;
    return;
  }
  if (at.size() != points.size()) {
    at.assign(points.size(), 0);
    for (std::size_t i = 1; i < points.size(); ++i) at[i] = at[i - 1] + glm::length(flat(points[i] - points[i - 1]));
    bends = BendProfile(points);
    spans.clear();
    for (std::size_t i = 1; i < points.size(); ++i) {
      const glm::vec3 mid = (points[i - 1] + points[i]) * 0.5f;
      spans.emplace_back(mid.x, mid.z, glm::length(flat(points[i] - points[i - 1])) * 0.5f * 1.0001f + 1e-3f);
    }
    blocks.clear();
    for (std::size_t b0 = 0; b0 < spans.size(); b0 += kBlock) {
      const std::size_t b1 = std::min(spans.size(), b0 + kBlock);
      glm::vec2 c(0);
      for (std::size_t k = b0; k < b1; ++k) c += glm::vec2(spans[k].x, spans[k].y);
      c /= static_cast<float>(b1 - b0);
      float r = 0;
      for (std::size_t k = b0; k < b1; ++k) r = std::max(r, glm::length(glm::vec2(spans[k].x, spans[k].y) - c) + spans[k].z);
      blocks.emplace_back(c.x, c.y, r * 1.001f + 1e-2f);
    }
  }
  // Where the car is on the path: searched a little way on from the last
  // place, so a spin never throws it to the end of the road.
  const std::size_t from = next == 0 ? 1 : next;
  const OnPath me = project(points, at, spans, blocks, from - std::min<std::size_t>(from - 1, 2), from + 12, pos);
  next = me.seg;
  if (!started) {
    // Start in the lane the car stands in; the other lane is the path's own or the next one over.
    started = true;
    const float lane = std::round(me.lateral / kLaneSpacing) * kLaneSpacing;
    line = dodge = home_line = lane;
    other_line = lane != 0 ? 0.0f : -kLaneSpacing;
    traffic = Ref<TrafficSpawner>(v.engine().find_first<TrafficSpawner>());
    v.engine().for_each_object([&](SceneObject& c) {
      if (c.tag == "Enemy" && &c != &o && c.get_component<VehicleController>()) rivals.emplace_back(c);
    });
  }

  // Cars in the way: how far ahead the nearest one is in each line, and how fast it goes.
  const float kmh = v.speed_kmh();
  struct Block {
    float gap = std::numeric_limits<float>::infinity();
    float kmh = 0;
  } mine, other;
  for (SceneObject* c : others(*this)) {
    const OnPath p = project(points, at, spans, blocks, from > 4 ? from - 4 : 1, from + 40, c->world_position());
    const float ahead = p.s - me.s;
    // A rival comes up from behind faster than the traffic: look further back for it.
    const bool rival = c->tag == "Enemy";
    if (ahead < -(rival ? kSeeRivalBehind : kSeeBehind) || ahead > kSeeAhead) continue;
    const auto* rb = c->get_component<RigidBody>();
    const float ckmh = rb ? rb->speed() * 3.6f : 0;
    for (auto [l, b] : {std::pair{line, &mine}, std::pair{other_line, &other}}) {
      if (std::abs(p.lateral - l) > kInLine) continue;
      // A faster car ahead is no obstacle; one beside us blocks a lane change.
      if (ahead > kKeepGap && ckmh >= kmh) continue;
      if (ahead < b->gap) *b = {ahead, ckmh};
    }
  }
  // Over for a car slower than the road allows, when the other lane has more room;
  // back to its own lane once that is clear all the way it looks.
  const float bend_kmh = bends.speed_kmh(next, pos, racing_line());
  const float road_kmh = std::min(bend_kmh, v.top_speed);
  const bool held_up = std::isfinite(mine.gap) && mine.kmh < road_kmh - 10;
  const bool home = line == home_line;
  if ((held_up && other.gap > mine.gap + 5 && other.gap > kKeepGap) ||
      (!home && !std::isfinite(other.gap) && std::abs(dodge - line) < 0.5f)) {
    std::swap(line, other_line);
    std::swap(mine, other);
  }
  const float step = kDodgeRate / 60.0f;
  dodge += std::clamp(line - dodge, -step, step);

  // Aim look_ahead metres down the path from here, in the chosen line.
  const float want_s = me.s + look_ahead + kmh / 3.6f * 0.25f;
  std::size_t i = next;
  while (i + 1 < points.size() && at[i] < want_s) ++i;
  const glm::vec3 seg = flat(points[i] - points[i - 1]);
  const float len = glm::length(seg);
  const glm::vec3 dir = len > 1e-4f ? seg / len : glm::vec3(0, 0, 1);
  const glm::vec3 aim = points[i - 1] + dir * (want_s - at[i - 1]) + right_of(dir) * dodge;
  const glm::vec3 local = glm::inverse(o.world_rotation()) * (aim - pos);
  const float angle = std::atan2(local.x, local.z);  // positive: the aim is to the right
  out.steer = std::clamp(angle / kFullLockRad, -1.0f, 1.0f);

  // A player lifts and brakes for a bend before it, and saves the nitro for the straight after.
  float limit = bend_kmh;
  if (std::isfinite(mine.gap) && mine.gap > 0) {
    // Behind a car it cannot pass it follows, though never to a standstill: a wreck is pushed aside.
    const float room = std::max(mine.gap - kKeepGap, 0.0f);
    const float v_car = mine.kmh / 3.6f;
    limit = std::min(limit, std::max(std::sqrt(v_car * v_car + 2 * kFollowDecel * room) * 3.6f, kCrawlKmh));
  }
  if (kmh > limit) {
    out.throttle = 0;
    out.brake = std::clamp((kmh - limit) / kBrakeBand, 0.0f, 1.0f);
  }
  if (kmh + kBoostRoom > limit) out.boost = 1;
}

}  // namespace nl::app
