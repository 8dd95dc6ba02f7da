/*
 * Reads and writes the built-in fields of a scene object by name, as JSON. Both directions compare
 * the name against the same seven strings that object_field_names lists, and a name outside them
 * ends in a BindError that quotes the list. A new field therefore has to be added to the list, the
 * getter and the setter together; if it were only listed, is_object_field would accept it and the
 * other two would throw.
 */
#include "platform/scene_data/object_fields.hpp"

#include <cmath>

#include "platform/scene_data/reflect.hpp"

namespace nl {
namespace {

std::string joined_names() {
  std::string out;
  for (auto& n : object_field_names()) out += (out.empty() ? "" : ", ") + n;
  return out;
}

[[noreturn]] void unknown(std::string_view name) {
  throw BindError("one of " + joined_names(),
                  "no object field \"" + std::string(name) + "\"; object fields: " + joined_names());
}

// A transform with inf in it would poison every world pose below it.
glm::vec3 finite_vec3(const json& v) {
  glm::vec3 out = FieldTraits<glm::vec3>::from_json(v, {});
  // The test is made on the converted vector because a finite double need not be a finite float:
  // 1e39 is above the largest float, about 3.4e38.
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(out[i])) throw BindError("an array of 3 finite numbers");
  return out;
}

}  // namespace

const std::vector<std::string>& object_field_names() {
  static const std::vector<std::string> names{
      "name", "tag", "active", "keep_across_loads", "local_position", "local_rotation", "local_scale"};
  return names;
}

bool is_object_field(std::string_view name) {
  for (auto& n : object_field_names())
    if (n == name) return true;
  return false;
}

json get_object_field(const SceneObject& o, std::string_view name) {
  if (name == "name") return o.name;
  if (name == "tag") return o.tag;
  // This is the object's own flag, the one set_active takes.
  if (name == "active") return o.active_self();
  if (name == "keep_across_loads") return o.keep_across_loads;
  if (name == "local_position") return FieldTraits<glm::vec3>::to_json(o.transform.local_position);
  if (name == "local_rotation") return FieldTraits<glm::vec3>::to_json(o.transform.local_euler_degrees());
  if (name == "local_scale") return FieldTraits<glm::vec3>::to_json(o.transform.local_scale);
  unknown(name);
}

void set_object_field(SceneObject& o, std::string_view name, const json& value) {
  if (name == "name") {
    o.name = FieldTraits<std::string>::from_json(value, {});
  } else if (name == "tag") {
    o.tag = FieldTraits<std::string>::from_json(value, {});
  } else if (name == "active") {
    o.set_active(FieldTraits<bool>::from_json(value, {}));
  } else if (name == "keep_across_loads") {
    bool keep = FieldTraits<bool>::from_json(value, {});
    // Setting false is accepted on a child too. The test uses the parent the object has at this
    // moment, so it must be attached before the field is set.
    if (keep && o.parent()) throw BindError("false (only top-level objects are kept across loads)");
    o.keep_across_loads = keep;
  } else if (name == "local_position") {
    // The vector is converted and checked in full before the assignment, so a refused value leaves
    // the transform as it was.
    o.transform.local_position = finite_vec3(value);
  } else if (name == "local_rotation") {
    o.transform.set_local_euler_degrees(finite_vec3(value));
  } else if (name == "local_scale") {
    o.transform.local_scale = finite_vec3(value);
  } else {
    unknown(name);
  }
}

}  // namespace nl
