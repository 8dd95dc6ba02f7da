/*
 * Converts scatter placements to and from JSON and turns each into a matrix. A single placement is
 * an array of exactly five numbers; a list is one flat array read in strides of five. Both readers
 * check the array's shape first, then share placement_from for the values, and bad data throws
 * BindError rather than giving a partial list.
 */
#include "platform/render/scenery_scatter.hpp"

#include <cstddef>

#include "platform/engine/object.hpp"

namespace nl {
namespace {

constexpr std::size_t kPerPlacement = 5;

ScatterPlacement placement_from(const json& j, std::size_t first) {
  // Indexes count from the start of the whole array: in a list's second placement `first` is 5, so
  // a bad yaw is reported as [8].
  for (std::size_t k = 0; k < kPerPlacement; ++k)
    if (!j[first + k].is_number())
      throw BindError("a number", "[" + std::to_string(first + k) + "]: expected a number");
  // The scale is tested after narrowing to float, so 1e-50 becomes 0 and is refused.
  ScatterPlacement p{{j[first].get<float>(), j[first + 1].get<float>(), j[first + 2].get<float>()},
                     j[first + 3].get<float>(), j[first + 4].get<float>()};
  // A size of zero or less would turn the copy inside out or flatten it to nothing.
  if (!(p.scale > 0))
    throw BindError(FieldTraits<std::vector<ScatterPlacement>>::describe(),
                    "[" + std::to_string(first + 4) + "]: a placement's scale must be above 0");
  return p;
}

}  // namespace

// Built through Transform so a copy composes its position, turn and scale as a scene object does.
glm::mat4 ScatterPlacement::local_matrix() const {
  Transform t;
  t.local_position = position;
  t.set_local_euler_degrees({0, yaw, 0});
  t.local_scale = glm::vec3(scale);
  return t.local_matrix();
}

std::string FieldTraits<ScatterPlacement>::describe() { return "[x, y, z, yaw, scale], numbers, scale above 0"; }

json FieldTraits<ScatterPlacement>::to_json(const ScatterPlacement& p) {
  return json::array({p.position.x, p.position.y, p.position.z, p.yaw, p.scale});
}

ScatterPlacement FieldTraits<ScatterPlacement>::from_json(const json& j, const RefResolver&) {
  if (!j.is_array() || j.size() != kPerPlacement) throw BindError(describe());
  return placement_from(j, 0);
}

std::string FieldTraits<std::vector<ScatterPlacement>>::describe() {
  return "a flat array of numbers, five a placement: x, y, z, yaw, scale (above 0)";
}

json FieldTraits<std::vector<ScatterPlacement>>::to_json(const std::vector<ScatterPlacement>& v) {
  json a = json::array();
  for (const ScatterPlacement& p : v)
    for (float f : {p.position.x, p.position.y, p.position.z, p.yaw, p.scale}) a.push_back(static_cast<double>(f));
  return a;
}

std::vector<ScatterPlacement> FieldTraits<std::vector<ScatterPlacement>>::from_json(const json& j,
                                                                                    const RefResolver&) {
  if (!j.is_array()) throw BindError(describe());
  // Twelve numbers leave two over and are refused; an empty array passes and gives no placements.
  if (j.size() % kPerPlacement != 0)
    throw BindError(describe(), std::to_string(j.size()) + " numbers do not make whole placements of five");
  std::vector<ScatterPlacement> out;
  out.reserve(j.size() / kPerPlacement);
  for (std::size_t i = 0; i < j.size(); i += kPerPlacement) out.push_back(placement_from(j, i));
  return out;
}

NL_REGISTER_TYPE(SceneryScatter) {
  t.field("prefab", &SceneryScatter::prefab).field("placements", &SceneryScatter::placements);
}

}  // namespace nl
