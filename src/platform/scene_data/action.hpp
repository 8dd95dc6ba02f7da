#pragma once
// An operation bound in scene data: a target object, the operation's name
// (optionally "Type.op") and its one simple argument.
//   "on_click": {"ref": "GameManager", "op": "Gameplay_Script_Handler.loadNextLevel", "arg": 3}
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/handle.hpp"
#include "platform/engine/object.hpp"

namespace nl {

class Component;
struct OpDesc;
struct OpArg;
enum class ArgKind;

struct Action {
  Ref<SceneObject> target;
  std::string op;      // "op" or "Type.op"
  nlohmann::json arg;  // null, or a bool, integer, number or string
  bool empty() const { return op.empty(); }
};

/// Runs the action now; `override_arg` replaces the bound argument (a
/// slider passes its value; an operation without argument ignores it). Scene
/// data may leave "arg" out for a float operation, which then needs the
/// caller's value. Returns false (and logs why) when the target is gone, has
/// no such operation, or the argument does not fit.
bool invoke(const Action& a, const std::optional<nlohmann::json>& override_arg = std::nullopt);

/// The component of `target` that carries `op`: for "Type.op" the first
/// component of that type (or a derived one), for "op" the first component
/// whose type has it. Throws BindError saying what is missing.
struct BoundOp {
  Component* component;
  const OpDesc* op;
};
BoundOp find_operation(const SceneObject& target, std::string_view op);

/// `arg` as the argument of an operation of kind `kind`: an integer JSON
/// for int, any number for float, a bool, a string, or null for none.
/// Throws BindError.
OpArg op_arg_from_json(ArgKind kind, const nlohmann::json& arg);

}  // namespace nl
