/*
 * Turns the target written in a console command into an object, with a component where one is
 * meant, then finds, reads and writes a named field on it. resolve_target fills a Target,
 * FieldRef::find binds a field name to that Target, and get and set then branch on the kind that
 * find chose. A FieldRef holds plain pointers to the object and component, so it must not outlive
 * either. Bad targets and names throw ScriptError, which ends the script at that line.
 */
#include "app/console/target.hpp"

#include <fmt/format.h>

#include "platform/engine/engine.hpp"
#include "platform/scene_data/object_fields.hpp"
#include "platform/scene_data/reflect.hpp"

namespace nl::console {
namespace {

// Depth first, an object's own components before its children. An inactive or dying object cuts
// off its whole subtree, which is why testing active_self at each level amounts to active in the
// hierarchy. A disabled component still matches, since enabled is not looked at.
Component* first_active_in(SceneObject& o, const TypeDesc& want) {
  if (!o.active_self() || o.destroy_pending()) return nullptr;
  for (auto& c : o.components()) {
    if (!c->alive() || c->destroy_pending()) continue;
    if (const TypeDesc* t = type_of(*c); t && t->is_a(want)) return c.get();
  }
  for (auto& ch : o.children())
    if (Component* c = first_active_in(*ch, want)) return c;
  return nullptr;
}

struct NameIndex {
  std::string_view name;
  std::optional<std::size_t> index;
};

// "field" or "field[3]"
NameIndex split_index(std::string_view s) {
  auto open = s.find('[');
  if (open == std::string_view::npos) return {s, std::nullopt};
  // At least one character must stand between the brackets: `a[3]` gives 1 + 2 > 3, false, and
  // passes, while `a[]` gives 1 + 2 > 2 and is refused.
  if (s.back() != ']' || open + 2 > s.size() - 1)
    throw ScriptError(fmt::format("\"{}\": an index is written name[i]", s));
  std::size_t i = 0;
  for (char ch : s.substr(open + 1, s.size() - open - 2)) {
    // The limit is tested before the multiplication, so i ends at 1,000,000,009 at most and cannot
    // wrap even a 32-bit size_t.
    if (ch < '0' || ch > '9' || i > 100'000'000) throw ScriptError(fmt::format("\"{}\": bad index", s));
    i = i * 10 + static_cast<std::size_t>(ch - '0');
  }
  return {s.substr(0, open), i};
}

// Names come out in the order FieldRef::find tries them. One may appear twice when two components
// share it; find takes the first that is alive.
std::string field_list(const Target& t) {
  std::string out;
  auto add = [&](const std::string& n) { out += (out.empty() ? "" : ", ") + n; };
  auto add_component = [&](const Component& c) {
    if (const TypeDesc* d = type_of(c))
      for (auto& n : d->field_names()) add(n);
  };
  if (t.component) {
    add("enabled");
    add_component(*t.component);
    for (auto& n : object_field_names()) add(n);
  } else {
    for (auto& n : object_field_names()) add(n);
    if (!t.object->components().empty()) add("enabled");
    for (auto& c : t.object->components()) add_component(*c);
  }
  return out;
}

}  // namespace

Target resolve_target(Engine& engine, const Token& tok) {
  Target out;
  out.text = tok.text;
  const std::string& s = tok.text;
  if (s.empty()) throw ScriptError("empty target");
  // Without the @ the whole text is a path and component stays null, which makes FieldRef::find
  // start with the object's own fields.
  if (s[0] != '@') {
    out.object = engine.find(s);
    if (!out.object) throw ScriptError(fmt::format("no object at \"{}\"", s));
    return out;
  }
  std::string_view form = std::string_view(s).substr(1);
  auto dot = form.find('.');
  // With no dot, find returned npos and substr takes everything after the @, so `@Type` needs no
  // case of its own here.
  std::string_view type_name = form.substr(0, dot);
  const TypeDesc* want = TypeRegistry::instance().find(type_name);
  if (!want) throw ScriptError(fmt::format("no component type \"{}\"", type_name));
  Component* c = nullptr;
  for (auto& root : engine.roots())
    if ((c = first_active_in(*root, *want))) break;
  if (!c) throw ScriptError(fmt::format("no {} on an object active in the hierarchy", want->name));
  if (dot == std::string_view::npos) {
    out.object = &c->object();
    out.component = c;
    return out;
  }
  auto [field_name, index] = split_index(form.substr(dot + 1));
  // The component found may be of a type derived from the one written, so the field is looked up
  // on its actual type and fields that only the derived type has are found too.
  const TypeDesc* actual = type_of(*c);
  const FieldDesc* f = actual ? actual->field(field_name) : nullptr;
  if (!f) throw ScriptError(fmt::format("{} has no field \"{}\"", actual ? actual->name : want->name, field_name));
  if (!f->target) throw ScriptError(fmt::format("{}.{} is not a reference", want->name, field_name));
  // After these two tests, index is set exactly when the field is an array, so the accessors below
  // get an index only where it has a meaning.
  if (f->element && !index)
    throw ScriptError(fmt::format("{}.{} is an array; say @{}.{}[i]", want->name, field_name, type_name, field_name));
  if (!f->element && index) throw ScriptError(fmt::format("{}.{} is not an array", want->name, field_name));
  out.object = f->target(*c, index);
  if (!out.object) throw ScriptError(fmt::format("{} refers to nothing", s));
  if (f->target_component) out.component = f->target_component(*c, index);
  return out;
}

FieldRef FieldRef::find(const Target& t, std::string_view written) {
  auto [name, index] = split_index(written);
  FieldRef r;
  r.object_ = t.object;
  r.name_ = std::string(name);
  // Writes to r only on a match, so the loop over components can try one after another without
  // leaving traces of a miss.
  auto component_field = [&](Component& c) {
    const TypeDesc* d = type_of(c);
    const FieldDesc* f = d ? d->field(name) : nullptr;
    if (!f) return false;
    r.kind_ = Kind::Component;
    r.component_ = &c;
    r.desc_ = f;
    return true;
  };
  auto enabled_of = [&](Component& c) {
    r.kind_ = Kind::Enabled;
    r.component_ = &c;
  };
  bool found = false;
  if (t.component) {
    // Tested ahead of the type's fields, so a field that a type itself calls `enabled` is hidden
    // by the component's own switch.
    if (name == "enabled") {
      enabled_of(*t.component);
      found = true;
    } else {
      found = component_field(*t.component);
    }
    if (!found && is_object_field(name)) {
      r.kind_ = Kind::Object;
      found = true;
    }
  } else if (is_object_field(name)) {
    r.kind_ = Kind::Object;
    found = true;
  } else if (name == "enabled") {
    for (auto& c : t.object->components())
      if (c->alive() && !c->destroy_pending()) {
        enabled_of(*c);
        found = true;
        break;
      }
  } else {
    for (auto& c : t.object->components())
      if (c->alive() && !c->destroy_pending() && component_field(*c)) {
        found = true;
        break;
      }
  }
  if (!found) throw ScriptError(fmt::format("no field \"{}\" on {} (fields: {})", name, t.text, field_list(t)));
  if (index) {
    // The kind must be tested first: desc_ is null for the other two kinds.
    if (r.kind_ != Kind::Component || !r.desc_->element)
      throw ScriptError(fmt::format("\"{}\" of {} is not an array", name, t.text));
    // The bound is the array's size at this moment: index 3 of a three-element array is refused.
    // get and set use index_ without testing it again, so use the FieldRef before the array can
    // shrink.
    std::size_t size = r.desc_->get(*r.component_).size();
    if (*index >= size)
      throw ScriptError(fmt::format("{}[{}] of {} is out of range (it has {})", name, *index, t.text, size));
    r.indexed_ = true;
    r.index_ = *index;
  }
  return r;
}

nlohmann::json FieldRef::get() const {
  switch (kind_) {
    case Kind::Object:
      return get_object_field(*object_, name_);
    case Kind::Enabled:
      return component_->enabled();
    case Kind::Component:
      return indexed_ ? desc_->element(*component_, index_) : desc_->get(*component_);
  }
  return nullptr;
}

bool FieldRef::is_reference() const { return kind_ == Kind::Component && desc_->target; }

void FieldRef::set(Engine& engine, const nlohmann::json& value) const {
  RefResolver resolve = [&engine](std::string_view path) { return engine.find(path); };
  switch (kind_) {
    case Kind::Object:
      set_object_field(*object_, name_, value);
      return;
    case Kind::Enabled:
      component_->set_enabled(FieldTraits<bool>::from_json(value, resolve));
      return;
    case Kind::Component:
      if (!indexed_) {
        desc_->set(*component_, value, resolve);
        return;
      }
      // One element: write the whole array back with that element replaced.
      nlohmann::json all = desc_->get(*component_);
      // The elements that stay were read with get, and their strings are wrapped as {"ref": path}
      // before going back through set. The new value is stored after this loop, so it reaches set
      // just as the caller gave it.
      if (is_reference())
        for (auto& e : all)
          if (e.is_string()) e = nlohmann::json{{"ref", e}};
      all[index_] = value;
      desc_->set(*component_, all, resolve);
      return;
  }
}

}  // namespace nl::console
