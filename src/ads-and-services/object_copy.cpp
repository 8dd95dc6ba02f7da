/*
 * Copies a scene object in three walks over the same tree: the objects, then their components,
 * then the active flags. The first walk fills a map from each original to its copy. That map has
 * to be complete before components are copied, because a field may refer to an object anywhere in
 * the subtree.
 */
#include "ads-and-services/object_copy.hpp"

#include <map>
#include <optional>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/scene_data/reflect.hpp"

namespace {

using Map = std::map<const nl::SceneObject*, nl::SceneObject*>;

// Children are created in the original's order; the later walks depend on this when they pair
// child i with child i.
nl::SceneObject& copy_tree(nl::Engine& engine, const nl::SceneObject& from, nl::SceneObject* parent, Map& map) {
  nl::SceneObject& to = engine.create_object(from.name, parent);
  to.tag = from.tag;
  to.transform = from.transform;
  map[&from] = &to;
  for (const auto& child : from.children()) copy_tree(engine, *child, &to, map);
  return to;
}

nlohmann::json ref_json(const nl::SceneObject* target) {
  return target ? nlohmann::json{{"ref", nl::object_path(*target)}} : nlohmann::json(nullptr);
}

// The field's value as the loader reads it; references as {"ref": path}.
nlohmann::json loadable_value(const nl::FieldDesc& f, const nl::Component& c) {
  // A field without a target function passes through as a plain value. For a reference field this
  // value only tells whether it is a list and how long; the targets themselves come from f.target.
  nlohmann::json v = f.get(c);
  if (!f.target) return v;
  if (v.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (std::size_t i = 0; i < v.size(); ++i) out.push_back(ref_json(f.target(c, i)));
    return out;
  }
  return ref_json(f.target(c, std::nullopt));
}

void copy_components(const nl::SceneObject& from, nl::SceneObject& to, const Map& map, nl::Engine& engine) {
  // Paths of the template's subtree lead to the copy.
  nl::RefResolver resolve = [&](std::string_view path) -> nl::SceneObject* {
    // A path to a child of the template finds the original child, which the map swaps for its
    // copy. An object outside the subtree is not in the map and is returned as found.
    nl::SceneObject* o = engine.find(path);
    auto it = map.find(o);
    return it != map.end() ? it->second : o;
  };
  for (const auto& c : from.components()) {
    if (c->destroy_pending()) continue;
    const nl::TypeDesc* type = nl::type_of(*c);
    if (!type || !type->make) continue;
    nl::Component& copy = to.add_component(type->make());
    // Sets the type's own fields first, then those of each base in turn.
    for (const nl::TypeDesc* t = type; t; t = t->base()) {
      for (const nl::FieldDesc& f : t->fields) {
        // One field that throws is logged and skipped, so the remaining fields are still copied.
        try {
          f.set(copy, loadable_value(f, *c), resolve);
        } catch (const std::exception& e) {
          nl::log::warnf("copy of {}: field {} not copied: {}", nl::object_path(from), f.name, e.what());
        }
      }
    }
    copy.set_enabled(c->enabled());
  }
  for (std::size_t i = 0; i < from.child_count(); ++i) copy_components(*from.child(i), *to.child(i), map, engine);
}

// Starts at the children and never touches the root's flag, so the copy's root stays inactive even
// when the template is active.
void copy_active_flags(const nl::SceneObject& from, nl::SceneObject& to) {
  for (std::size_t i = 0; i < from.child_count(); ++i) {
    to.child(i)->set_active(from.child(i)->active_self());
    copy_active_flags(*from.child(i), *to.child(i));
  }
}

}  // namespace

nl::SceneObject* copy_object_inactive(nl::Engine& engine, const nl::SceneObject& original, nl::SceneObject* parent) {
  Map map;
  nl::Engine::BuildScope scope(engine);
  nl::SceneObject& root = copy_tree(engine, original, parent, map);
  root.set_active(false);
  copy_components(original, root, map, engine);
  copy_active_flags(original, root);
  return &root;
}
