#pragma once
// Console targets and their fields.
//   Canvas/PauseDialog     an object by path (active or not)
//   @Type                  the first component of that type (or a derived
//                          one) on an object active in the hierarchy, in scene order
//   @Type.field            what that component's reference field points to
//   @Type.field[i]         element i of its array-of-references field
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/console/script.hpp"

namespace nl {
class Component;
class Engine;
class SceneObject;
struct FieldDesc;
}  // namespace nl

namespace nl::console {

struct Target {
  SceneObject* object = nullptr;   // always set
  Component* component = nullptr;  // set for @Type and references to components
  std::string text;                // as written, for the output
};

/// Throws ScriptError when nothing is there.
Target resolve_target(Engine& engine, const Token& t);

/// A field of a target:
///  - on an object: the object's own fields (name, tag, active, …) first,
///    then `enabled` of its first component, then the first component, in
///    order, whose type has the field;
///  - on a component: `enabled` and its type's fields, then the object's own.
/// `name[i]` names element i of an array field.
class FieldRef {
 public:
  static FieldRef find(const Target& target, std::string_view name);

  nlohmann::json get() const;
  /// Throws BindError when the value does not fit.
  void set(Engine& engine, const nlohmann::json& value) const;
  /// A reference field (or array of them): `set` takes paths for it.
  bool is_reference() const;

 private:
  enum class Kind { Object, Enabled, Component };
  Kind kind_ = Kind::Object;
  SceneObject* object_ = nullptr;
  Component* component_ = nullptr;
  const FieldDesc* desc_ = nullptr;
  std::string name_;
  bool indexed_ = false;
  std::size_t index_ = 0;
};

}  // namespace nl::console
