/*
 * Turns a route into a speed limit for the car's present place on it. BendProfile stores each
 * point's bend radius and each segment's length once; speed_kmh() then only walks forward from the
 * car, adding up distance and keeping the lowest limit found. bend_speed_kmh() builds a profile
 * for a single question. Heights are dropped throughout, so slopes change neither radius nor
 * distance.
 */
#include "platform/vehicle/bend_speed.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

namespace nl {
namespace {

constexpr float kNoLimitKmh = 1e4f;

glm::vec3 flat(glm::vec3 v) { return {v.x, 0, v.z}; }

}  // namespace

float bend_radius(const std::vector<glm::vec3>& route, std::size_t i) {
  if (i == 0 || i + 1 >= route.size()) return std::numeric_limits<float>::infinity();
  const glm::vec3 a = flat(route[i] - route[i - 1]), b = flat(route[i + 1] - route[i]);
  const float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-4f || lb < 1e-4f) return std::numeric_limits<float>::infinity();
  // Rounding can push the cosine just past 1, where acos gives NaN, hence the clamp. Two 10 m
  // segments at a right angle turn 1.571 rad, a radius of 0.5 * 20 / 1.571 = 6.4 m.
  const float turn = std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f));
  if (turn < 1e-4f) return std::numeric_limits<float>::infinity();
  // The arc through the joint that spends half of each segment on the turn.
  return 0.5f * (la + lb) / turn;
}

BendProfile::BendProfile(const std::vector<glm::vec3>& route) : route_(route) {
  radius_.resize(route.size());
  length_.assign(route.size(), 0.0f);
  for (std::size_t i = 0; i < route.size(); ++i) {
    radius_[i] = bend_radius(route, i);
    if (i + 1 < route.size()) length_[i] = glm::length(flat(route[i + 1] - route[i]));
  }
}

float BendProfile::speed_kmh(std::size_t segment_end, glm::vec3 pos, const BendSpeedSettings& s) const {
  const std::vector<glm::vec3>& route = route_;
  if (route.size() < 3 || segment_end == 0 || segment_end >= route.size()) return kNoLimitKmh;
  // Distance from the car to the segment's end point, along the segment.
  const glm::vec3 seg = flat(route[segment_end] - route[segment_end - 1]);
  const float len = glm::length(seg);
  const float along = len > 1e-4f ? std::clamp(glm::dot(flat(pos - route[segment_end - 1]), seg) / len, 0.0f, len) : 0;
  float d = len - along;
  float limit = kNoLimitKmh / 3.6f;  // m/s
  for (std::size_t i = segment_end; i + 1 < route.size() && d <= s.horizon; ++i) {
    const float r = radius_[i];
    if (std::isfinite(r)) {
      // With the default settings a 6.4 m bend holds sqrt(6 * 6.4) = 6.2 m/s; 20 m before it the
      // car may still do sqrt(38.4 + 2 * 5 * 20) = 15.4 m/s, about 56 km/h.
      const float v_bend = std::sqrt(s.lateral_accel * r);
      limit = std::min(limit, std::sqrt(v_bend * v_bend + 2 * s.braking_decel * d));
    }
    d += length_[i];
  }
  return std::max(limit * 3.6f, s.min_kmh);
}

float bend_speed_kmh(const std::vector<glm::vec3>& route, std::size_t segment_end, glm::vec3 pos,
                     const BendSpeedSettings& s) {
  return BendProfile(route).speed_kmh(segment_end, pos, s);
}

}  // namespace nl
