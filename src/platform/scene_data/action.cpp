/*
 * Turns an operation named in scene data into a call on a live component. At load, from_json
 * resolves the target's path, finds the operation with find_operation and tries the argument with
 * op_arg_from_json, throwing BindError on a mismatch. Later invoke repeats the lookup and
 * conversion from scratch, because components can be destroyed between load and call; there a
 * mismatch is logged and answered with false.
 */
#include "platform/scene_data/action.hpp"

#include <exception>

#include "platform/engine/log.hpp"
#include "platform/scene_data/json_reader.hpp"
#include "platform/scene_data/reflect.hpp"

namespace nl {
namespace {

// Walks from the type up through its bases, so inherited operations are listed as well, after the
// type's own.
std::string ops_of(const TypeDesc& t) {
  std::string out;
  for (const TypeDesc* d = &t; d; d = d->base())
    for (auto& o : d->ops) out += (out.empty() ? "" : ", ") + o.name;
  return out.empty() ? "none" : out;
}

bool usable(const Component& c) { return c.alive() && !c.destroy_pending(); }

}  // namespace

BoundOp find_operation(const SceneObject& target, std::string_view op) {
  const std::string where = "\"" + target.path() + "\"";
  auto dot = op.find('.');
  // Without a type name the order of the components decides: if two of them have the operation,
  // the first is taken, and only "Type.op" can pick the other type.
  if (dot == std::string_view::npos) {
    for (auto& c : target.components()) {
      if (!usable(*c)) continue;
      if (const TypeDesc* t = type_of(*c))
        if (const OpDesc* d = t->op(op)) return {c.get(), d};
    }
    throw BindError("an operation of a component on " + where,
                    "no component on " + where + " has an operation \"" + std::string(op) + "\"");
  }
  std::string_view type_name = op.substr(0, dot);
  std::string_view op_name = op.substr(dot + 1);
  const TypeDesc* want = TypeRegistry::instance().find(type_name);
  if (!want)
    throw BindError("\"Type.operation\" or \"operation\"", "no component type \"" + std::string(type_name) + "\"");
  // Looked up on the named type before any component is examined, so an operation that only a
  // derived type adds cannot be reached through its base's name.
  const OpDesc* d = want->op(op_name);
  if (!d)
    throw BindError("an operation of " + want->name, want->name + " has no operation \"" + std::string(op_name) +
                                                         "\"; its operations: " + ops_of(*want));
  for (auto& c : target.components()) {
    if (!usable(*c)) continue;
    // The lookup starts again from the component's own type, which may be derived from the named
    // one, instead of reusing d.
    if (const TypeDesc* t = type_of(*c); t && t->is_a(*want)) return {c.get(), t->op(op_name)};
  }
  throw BindError("an object with a " + want->name, "the object at " + where + " has no " + want->name);
}

// Kinds are matched strictly: 3 fits Int and Float, 3.0 only Float, and "3" only String. Just the
// member for the given kind is filled in.
OpArg op_arg_from_json(ArgKind kind, const json& arg) {
  OpArg a;
  a.kind = kind;
  switch (kind) {
    case ArgKind::None:
      if (!arg.is_null()) throw BindError("no argument (null or omitted)");
      break;
    case ArgKind::Int:
      if (!arg.is_number_integer()) throw BindError("an integer argument");
      a.i = FieldTraits<std::int32_t>::from_json(arg, {});
      break;
    case ArgKind::Float:
      if (!arg.is_number()) throw BindError("a number argument");
      a.f = arg.get<float>();
      break;
    case ArgKind::Bool:
      if (!arg.is_boolean()) throw BindError("a bool argument");
      a.b = arg.get<bool>();
      break;
    case ArgKind::String:
      if (!arg.is_string()) throw BindError("a string argument");
      a.s = arg.get<std::string>();
      break;
  }
  return a;
}

bool invoke(const Action& a, const std::optional<json>& override_arg) {
  if (a.empty()) return false;  // nothing bound: a decorative button
  SceneObject* target = a.target.get();
  if (!target) {
    log::warnf("cannot call {}: its target object is gone", a.op);
    return false;
  }
  try {
    BoundOp b = find_operation(*target, a.op);
    // A slider may drive an operation without argument; its value is then dropped.
    const json& arg = override_arg && b.op->arg != ArgKind::None ? *override_arg : a.arg;
    // A float operation bound without "arg" and called without an override arrives here with null,
    // so the conversion throws and the call ends as a warning.
    OpArg converted = op_arg_from_json(b.op->arg, arg);
    // Runs inside the try, so an exception the operation throws, if derived from std::exception,
    // is logged here and does not reach the caller.
    b.op->call(*b.component, converted);
    return true;
  } catch (const BindError& e) {
    log::warnf("cannot call {} on {}: {}", a.op, target->path(), e.what());
  } catch (const std::exception& e) {
    log::errorf("{} on {} failed: {}", a.op, target->path(), e.what());
  }
  return false;
}

// Scene data ------------------------------------------------------------------

std::string FieldTraits<Action>::describe() {
  return "null or {\"ref\": \"path\", \"op\": \"Type.operation\" or \"operation\", \"arg\": value}";
}

// An empty action becomes null, which from_json reads back as an empty action.
json FieldTraits<Action>::to_json(const Action& a) {
  if (a.empty()) return nullptr;
  SceneObject* t = a.target.get();
  return json{{"ref", t ? json(object_path(*t)) : json(nullptr)}, {"op", a.op}, {"arg", a.arg}};
}

Action FieldTraits<Action>::from_json(const json& j, const RefResolver& resolve) {
  if (j.is_null()) return {};
  if (!j.is_object()) throw BindError(describe());
  // Checked first, so that a misspelled "args" is reported instead of passing as a missing
  // argument.
  for (auto& [k, v] : j.items()) {
    if (k != "ref" && k != "op" && k != "arg")
      throw BindError(describe(), "unknown key \"" + k + "\" in an action (keys: ref, op, arg)");
  }
  if (!j.contains("ref") || !j["ref"].is_string())
    throw BindError(describe(), "an action needs \"ref\": the path of its target object");
  if (!j.contains("op") || !j["op"].is_string() || j["op"].get_ref<const std::string&>().empty())
    throw BindError(describe(), "an action needs \"op\": the name of an operation");
  Action a;
  a.op = j["op"].get<std::string>();
  a.arg = j.contains("arg") ? j["arg"] : json(nullptr);
  const std::string path = j["ref"].get<std::string>();
  SceneObject* target = resolve(path);
  if (!target) throw BindError(describe(), "no object at \"" + path + "\"");
  BoundOp b = find_operation(*target, a.op);
  // A float operation without "arg" takes the caller's value (a slider's).
  if (a.arg.is_null() && b.op->arg == ArgKind::Float) {
    a.target = Ref<SceneObject>(target);
    return a;
  }
  try {
    // Converted only to test the fit; a.arg keeps the JSON as written, for invoke to convert and
    // to_json to write back.
    op_arg_from_json(b.op->arg, a.arg);
  } catch (const BindError& e) {
    throw BindError(e.expected, "\"arg\" of " + a.op + ": expected " + e.expected + ", found " + short_dump(a.arg));
  }
  a.target = Ref<SceneObject>(target);
  return a;
}

}  // namespace nl
