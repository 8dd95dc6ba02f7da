#pragma once
// What the camera can see, for leaving out shapes before the GL has to
// transform them: a shape whose bounding sphere lies wholly outside the view
// (or wholly behind the eye, or wholly past the fog's end along the view --
// the fog goes by depth -- where it would be drawn in the fog's colour as the
// ground around it is) puts no pixel on screen.
#include <array>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace nl::gl {

class Sight {
 public:
  /// With `fog` off nothing is left out for its distance. `ahead` is of unit length. `mirrors`: the view
  /// turns windings around (it flips an axis).
  Sight(const glm::mat4& view_proj, glm::vec3 eye, glm::vec3 ahead, bool fog, float fog_end, bool mirrors);
  /// False when nothing of the sphere at `centre` reaching `radius` can show.
  bool sees(glm::vec3 centre, float radius) const;
  glm::vec3 eye() const { return eye_; }
  bool mirrors() const { return mirrors_; }

 private:
  std::array<glm::vec4, 6> planes_;  // inside: dot(xyz, p) + w >= 0, xyz of unit length
  glm::vec3 eye_, ahead_;
  bool fog_;
  float fog_end_;
  bool mirrors_;
};

}  // namespace nl::gl
