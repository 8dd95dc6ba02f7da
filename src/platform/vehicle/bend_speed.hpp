#pragma once
// How fast a car may go now so that it can still take the bends of the road
// ahead: each bend allows the speed its radius holds at a given sideways
// grip, and a bend further on allows more now, by the braking distance left.
#include <cstddef>
#include <vector>

#include <glm/vec3.hpp>

namespace nl {

struct BendSpeedSettings {
  /// Sideways acceleration held through a bend, m/s².
  float lateral_accel = 6.0f;
  /// Deceleration counted on for slowing down before a bend, m/s².
  float braking_decel = 5.0f;
  /// Never asks for less than this, km/h (a hairpin is still taken moving).
  float min_kmh = 35;
  /// Bends further ahead than this (metres) are not looked at.
  float horizon = 300;
};

/// The bends of one route, worked out once, so a driver asking every step
/// walks the numbers ahead instead of the geometry.
class BendProfile {
 public:
  BendProfile() = default;
  explicit BendProfile(const std::vector<glm::vec3>& route);
  /// bend_speed_kmh() on the route this profile was made from.
  float speed_kmh(std::size_t segment_end, glm::vec3 pos, const BendSpeedSettings& s = {}) const;
  std::size_t size() const { return route_.size(); }

 private:
  std::vector<glm::vec3> route_;
  std::vector<float> radius_;  // bend_radius() at each point
  std::vector<float> length_;  // flat length of the segment from each point to the next
};

/// The speed limit in km/h for a car at `pos` driving the route's segment
/// from point `segment_end - 1` to point `segment_end`; a large number when no
/// bend ahead limits it. A route of under three points has no bends.
float bend_speed_kmh(const std::vector<glm::vec3>& route, std::size_t segment_end, glm::vec3 pos,
                     const BendSpeedSettings& s = {});

/// The radius (metres) of the bend at interior point `i` of the route, from the
/// turn between its two segments; infinite on a straight or at either end.
float bend_radius(const std::vector<glm::vec3>& route, std::size_t i);

}  // namespace nl
