// call, press, slide, key, key-down, key-up, pad-axis, enter, exit, contact,
// set: the commands that act on the game. press, slide and the keys and axes
// act through the next frame, which they run; the others act at once, between
// frames.
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <utility>

#include "app/console/script.hpp"
#include "app/console/target.hpp"
#include "app/console/values.hpp"
#include "platform/engine/engine.hpp"
#include "platform/scene_data/action.hpp"
#include "platform/scene_data/json_reader.hpp"
#include "platform/scene_data/reflect.hpp"
#include "platform/ui/ui.hpp"

namespace nl::console {
namespace {

// Lists the type's own operations first, then those of each base in turn, so the error text shows
// inherited ones too.
std::string ops_of(const TypeDesc& t) {
  std::string out;
  for (const TypeDesc* d = &t; d; d = d->base())
    for (auto& o : d->ops) out += (out.empty() ? "" : ", ") + o.name;
  return out.empty() ? "none" : out;
}

// The operation on a component target: "op", or "Type.op" when the type fits.
BoundOp operation_of(Component& c, std::string_view op) {
  const TypeDesc* d = type_of(c);
  if (!d) throw ScriptError("the target's component has no registered type");
  if (auto dot = op.find('.'); dot != std::string_view::npos) {
    // The prefix only checks the type: it may name the component's own type or a base of it, but
    // the lookup below still starts from the component's own type.
    const TypeDesc* want = TypeRegistry::instance().find(op.substr(0, dot));
    if (!want || !d->is_a(*want))
      throw ScriptError(fmt::format("the target is a {}, not a {}", d->name, op.substr(0, dot)));
    op = op.substr(dot + 1);
  }
  const OpDesc* od = d->op(op);
  if (!od) throw ScriptError(fmt::format("{} has no operation \"{}\" (operations: {})", d->name, op, ops_of(*d)));
  return {&c, od};
}

OpArg op_argument(const Line& line, const OpDesc& op) {
  OpArg a;
  a.kind = op.arg;
  // Arguments 0 and 1 are the target and the operation, so a third one is the operation's
  // argument. One too many or one missing is an error, not ignored or filled in with a default.
  bool given = line.arg_count() > 2;
  if (op.arg == ArgKind::None) {
    if (given) throw ScriptError(fmt::format("{} takes no argument", op.name));
    return a;
  }
  if (!given) throw ScriptError(fmt::format("{} takes an argument ({})", op.name, arg_kind_name(op.arg)));
  const Token& t = line.arg(2);
  switch (op.arg) {
    case ArgKind::Int:
      a.i = parse_int32(t, "the argument");
      break;
    case ArgKind::Float:
      a.f = parse_float(t, "the argument");
      break;
    case ArgKind::Bool:
      a.b = parse_bool(t, "the argument");
      break;
    case ArgKind::String:
      a.s = t.text;
      break;
    case ArgKind::None:
      break;
  }
  return a;
}

void call(Context& ctx, const Line& line) {
  Target t = resolve_target(ctx.engine, line.arg(0));
  const std::string& op = line.arg(1).text;
  // A component target fixes where the operation is looked up; for a plain object find_operation
  // picks the component, so the code below uses b.component, since t.component may be null.
  BoundOp b = t.component ? operation_of(*t.component, op) : find_operation(*t.object, op);
  // Read outside the guard, so a bad argument fails the script, whereas a throw from the operation
  // itself is only logged.
  OpArg arg = op_argument(line, *b.op);
  // As from a button: what the operation throws is logged and play goes on.
  ctx.engine.guarded("console call", b.component, [&] { b.op->call(*b.component, arg); });
}

template <class W>
W& widget_of(const Target& t, const char* type_name) {
  // A component target of type W is taken as it is, which matters when the object has several; any
  // other component falls back to the W on the same object.
  W* w = t.component ? dynamic_cast<W*>(t.component) : nullptr;
  if (!w) w = t.object->get_component<W>();
  if (!w) throw ScriptError(fmt::format("no {} on {}", type_name, t.text));
  return *w;
}

void press(Context& ctx, const Line& line) {
  widget_of<Button>(resolve_target(ctx.engine, line.arg(0)), "Button").press();
  ctx.run_frames(1);
}

void slide(Context& ctx, const Line& line) {
  Slider& s = widget_of<Slider>(resolve_target(ctx.engine, line.arg(0)), "Slider");
  s.slide(parse_float(line.arg(1), "the slider value"));
  ctx.run_frames(1);
}

Key key_named(const Token& t) {
  std::string name = t.text;
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  auto k = key_from_name(name);
  if (!k) {
    std::string names = "escape";
    for (std::size_t i = 0; i < static_cast<std::size_t>(Key::Count); ++i)
      names += ", " + std::string(key_name(static_cast<Key>(i)));
    throw ScriptError(fmt::format("no key \"{}\" (keys: {})", t.text, names));
  }
  return *k;
}

void key(Context& ctx, const Line& line) {
  ctx.engine.input().queue_tap(key_named(line.arg(0)));
  ctx.run_frames(1);
}

template <bool Down>
void key_held(Context& ctx, const Line& line) {
  ctx.engine.input().queue_key(key_named(line.arg(0)), Down);
  ctx.run_frames(1);
}

void pad_axis(Context& ctx, const Line& line) {
  static constexpr std::pair<std::string_view, PadAxis> kAxes[] = {
      {"left_x", PadAxis::LeftX},   {"left_y", PadAxis::LeftY},
      {"right_x", PadAxis::RightX}, {"right_y", PadAxis::RightY},
      {"left_trigger", PadAxis::TriggerLeft}, {"right_trigger", PadAxis::TriggerRight}};
  const std::string& name = line.arg(0).text;
  // Unlike key names, axis names must match in case.
  const auto* a = std::find_if(std::begin(kAxes), std::end(kAxes), [&](const auto& e) { return e.first == name; });
  if (a == std::end(kAxes))
    throw ScriptError(fmt::format(
        "no gamepad axis \"{}\" (axes: left_x, left_y, right_x, right_y, left_trigger, right_trigger)", name));
  const bool trigger = a->second == PadAxis::TriggerLeft || a->second == PadAxis::TriggerRight;
  const float v = parse_float(line.arg(1), "the axis value");
  // Triggers start at 0 and sticks at -1: -0.5 is accepted for left_x but refused for
  // left_trigger.
  if (v < (trigger ? 0.0f : -1.0f) || v > 1)
    throw ScriptError(fmt::format("{} goes from {} to 1, not {}", name, trigger ? 0 : -1, line.arg(1).text));
  ctx.engine.input().set_pad_axis(a->second, v);
  ctx.run_frames(1);
}

// One body for enter, exit and contact, which differ only in the Engine method called. The objects
// are passed in the order typed; a component in either target is dropped in favour of its object.
template <void (Engine::*Dispatch)(SceneObject&, SceneObject&)>
void physics_event(Context& ctx, const Line& line) {
  SceneObject* a = resolve_target(ctx.engine, line.arg(0)).object;
  SceneObject* b = resolve_target(ctx.engine, line.arg(1)).object;
  (ctx.engine.*Dispatch)(*a, *b);
}

// A path where a reference is wanted: "Canvas/Dialog" reads as {"ref": "Canvas/Dialog"}.
nlohmann::json as_reference(nlohmann::json v) {
  // Works on a copy, so the caller's value stays as parsed. In an array only direct string
  // elements are wrapped; numbers, objects and null pass unchanged.
  if (v.is_string()) return nlohmann::json{{"ref", v}};
  if (v.is_array())
    for (auto& e : v)
      if (e.is_string()) e = nlohmann::json{{"ref", e}};
  return v;
}

void set(Context& ctx, const Line& line) {
  Target t = resolve_target(ctx.engine, line.arg(0));
  FieldRef f = FieldRef::find(t, line.arg(1).text);
  // The value as JSON; a single bare word that is not JSON, or that does not
  // fit as JSON (text 3), is a string. A quoted value is always a string.
  std::vector<nlohmann::json> tries;
  // The rest of the line as typed, so that JSON with spaces such as [1, 2] is not cut at the token
  // borders.
  std::string_view raw = line.raw_from(2);
  bool single = line.arg_count() == 3;
  if (single && line.arg(2).quoted) {
    tries.emplace_back(line.arg(2).text);
  } else {
    // Nested no deeper than the content files: a deeper value is refused before it is built.
    struct TooDeep {};
    nlohmann::json parsed;
    try {
      // The final false makes bad JSON come back as a discarded value, not an exception; TooDeep
      // still gets out, since the callback throws it.
      parsed = nlohmann::json::parse(
          raw,
          [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
            if (depth > kMaxJsonDepth) throw TooDeep{};
            return true;
          },
          false);
    } catch (const TooDeep&) {
      throw ScriptError(fmt::format("bad value: nested deeper than {} levels", kMaxJsonDepth));
    }
    if (!parsed.is_discarded()) tries.push_back(std::move(parsed));
    // Comes second so that JSON wins where both fit: a bare 3 is tried as a number, then as the
    // text 3; a bare word such as hello is only text.
    if (single) tries.emplace_back(line.arg(2).text);
  }
  if (tries.empty()) throw ScriptError(fmt::format("bad value {}: not JSON (quote a string with spaces)", raw));
  std::string first_error;
  for (auto& v : tries) {
    try {
      f.set(ctx.engine, f.is_reference() ? as_reference(v) : v);
      return;
    } catch (const BindError& e) {
      // Keeps the error of the first reading, the JSON one when there are two. Only BindError
      // moves on to the next; anything else f.set throws leaves the command.
      if (first_error.empty()) first_error = e.what();
    }
  }
  throw ScriptError(fmt::format("cannot set {} of {} to {}: {}", line.arg(1).text, t.text, raw, first_error));
}

}  // namespace

// The two numbers are the fewest and the most arguments. The handlers read their required
// arguments without checking the count, relying on these bounds.
void add_action_commands(CommandTable& t) {
  t["call"] = {call, 2, 3};
  t["press"] = {press, 1, 1};
  t["slide"] = {slide, 2, 2};
  t["key"] = {key, 1, 1};
  t["key-down"] = {key_held<true>, 1, 1};
  t["key-up"] = {key_held<false>, 1, 1};
  t["pad-axis"] = {pad_axis, 2, 2};
  t["enter"] = {physics_event<&Engine::dispatch_trigger_enter>, 2, 2};
  t["exit"] = {physics_event<&Engine::dispatch_trigger_exit>, 2, 2};
  t["contact"] = {physics_event<&Engine::dispatch_contact>, 2, 2};
  t["set"] = {set, 3, kAnyArgs};
}

}  // namespace nl::console
