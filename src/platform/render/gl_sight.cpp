/*
 * Builds six planes from a view-projection matrix and tests bounding spheres against them, the
 * eye's plane and the fog's end.
 */
#include "platform/render/gl_sight.hpp"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace nl::gl {

Sight::Sight(const glm::mat4& view_proj, glm::vec3 eye, glm::vec3 ahead, bool fog, float fog_end, bool mirrors)
    : eye_(eye), ahead_(ahead), fog_(fog), fog_end_(fog_end), mirrors_(mirrors) {
  // The clip volume's sides, read off the rows of the matrix.
  const glm::mat4 m = glm::transpose(view_proj);
  planes_ = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
  for (glm::vec4& p : planes_) {
    const float len = glm::length(glm::vec3(p));
    // Unit normals make the plane values plain distances, which sees() can compare with a radius.
    if (len > 0) p /= len;
  }
}

bool Sight::sees(glm::vec3 centre, float radius) const {
  const glm::vec3 to = centre - eye_;
  if (glm::dot(to, ahead_) < -radius) return false;
  if (fog_ && glm::dot(to, ahead_) - radius > fog_end_) return false;
  // A sphere near a corner may pass every plane while outside, so true means only "perhaps
  // visible".
  for (const glm::vec4& p : planes_)
    if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
  return true;
}

}  // namespace nl::gl
