#pragma once
// A computer driver: steers its vehicle along a path of points and holds a
// speed, braking for sharp bends. It drives only while the vehicle accepts
// control, and marks the vehicle as AI-controlled so the on-screen controls
// leave it alone.
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"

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

  void on_enable() override;
  void on_physics_step() override;

  /// The points driven, lane offset applied.
  std::vector<glm::vec3> route() const;
};

}  // namespace nl
