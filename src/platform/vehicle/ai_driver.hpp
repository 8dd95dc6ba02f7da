#pragma once
// A computer driver: steers its vehicle along a path of points and holds a
// speed, braking for sharp bends. It drives only while the vehicle accepts
// control, and marks the vehicle as AI-controlled so the on-screen controls
// leave it alone.
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/vehicle/bend_speed.hpp"

namespace nl {

class VehicleController;

class AIDriver : public Component {
 public:
  /// The path: its children, in order and active or not, are the points.
  Ref<SceneObject> path;
  /// Points in world space, used when there is no path object.
  std::vector<glm::vec3> points;
  /// Offset to the right of the path, metres (a lane).
  float lane_offset = 0;
  /// Speed held, km/h; 0 holds the vehicle's top speed (the tuned speed).
  float target_speed = 0;
  /// How far ahead along the path the driver aims, metres.
  float look_ahead = 8;
  /// Start again at the first point after the last one; otherwise drive on straight.
  bool loop = false;
  /// The segment being driven: from point next_point - 1 to next_point.
  std::int32_t next_point = 1;

  // ---- Traffic ahead (ai_avoidance.cpp) --------------------------------------
  /// Moves over or eases off for slower cars ahead; off, it drives through them.
  bool avoid_traffic = false;
  /// Lines, metres to the right of its lane, that it may move over to.
  std::vector<float> dodge_lanes;
  /// The line it is heading for now, and where it is on the way there.
  float dodge_line = 0;
  float dodge = 0;
  /// Sideways speed of a lane change, m/s.
  static constexpr float kDodgeRate = 3;
  // ---- end of traffic ahead ------------------------------------------------------

  void on_enable() override;
  void on_disable() override;
  void on_physics_step() override;

  /// The points driven, lane offset applied.
  std::vector<glm::vec3> route() const;

 private:
  /// route(), worked out again only once the path, its points or the lane change.
  const std::vector<glm::vec3>& current_route();
  std::vector<glm::vec3> route_;
  BendProfile bends_;  // of route_
  std::vector<glm::vec3> route_from_;  // the path points' local positions (or `points`) it came from
  glm::mat4 route_frame_{0.0f};        // the path object's world matrix then
  const SceneObject* route_path_ = nullptr;
  float route_lane_ = 0;
  bool route_valid_ = false;
  Ref<VehicleController> vehicle_;  // looked up last (asked for on every step)
};

}  // namespace nl
