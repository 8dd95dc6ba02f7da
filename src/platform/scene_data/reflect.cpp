/*
 * Keeps the process-wide table of component types and answers lookups in it by name or by C++
 * type. Registrars build a TypeDesc and hand it to add, which owns it from then on; the two maps
 * only point into that storage. Field and operation lookups start at one type and climb through
 * base(), which goes back to the registry at each step, so the nearest class that defines a name
 * wins.
 */
#include "platform/scene_data/reflect.hpp"

#include <cxxabi.h>

#include <cstdlib>

namespace nl {

std::string object_path(const SceneObject& o) { return o.path(); }

TypeRegistry& TypeRegistry::instance() {
  static TypeRegistry r;  // filled by static initialisers
  return r;
}

// A repeated name throws before anything is stored. Each description sits in its own heap block,
// so the pointers and name views held by the maps stay good while types_ grows.
void TypeRegistry::add(TypeDesc desc) {
  if (by_name_.contains(desc.name)) throw std::logic_error("type registered twice: " + desc.name);
  types_.push_back(std::make_unique<TypeDesc>(std::move(desc)));
  const TypeDesc* t = types_.back().get();
  by_name_.emplace(t->name, t);  // the view is of the name the registry owns
  by_type_.emplace(t->type, t);  // the first registered for a class, as a scan in order finds
}

const TypeDesc* TypeRegistry::find(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second;
}

const TypeDesc* TypeRegistry::find(std::type_index ti) const {
  auto it = by_type_.find(ti);
  return it == by_type_.end() ? nullptr : it->second;
}

std::vector<const TypeDesc*> TypeRegistry::all() const {
  std::vector<const TypeDesc*> out;
  for (auto& t : types_) out.push_back(t.get());
  return out;
}

// The base is looked up when asked for, so classes may register in any order; an unregistered base
// ends the climb just as having none does.
const TypeDesc* TypeDesc::base() const {
  return base_type == std::type_index(typeid(void)) ? nullptr : TypeRegistry::instance().find(base_type);
}

const FieldDesc* TypeDesc::field(std::string_view n) const {
  for (const TypeDesc* t = this; t; t = t->base())
    for (auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const OpDesc* TypeDesc::op(std::string_view n) const {
  for (const TypeDesc* t = this; t; t = t->base())
    for (auto& o : t->ops)
      if (o.name == n) return &o;
  return nullptr;
}

std::vector<std::string> TypeDesc::field_names() const {
  std::vector<std::string> out;
  for (const TypeDesc* t = this; t; t = t->base())
    for (auto& f : t->fields) out.push_back(f.name);
  return out;
}

bool TypeDesc::is_a(const TypeDesc& other) const {
  for (const TypeDesc* t = this; t; t = t->base())
    if (t == &other) return true;
  return false;
}

const TypeDesc* type_of(const Component& c) { return TypeRegistry::instance().find(std::type_index(typeid(c))); }

std::string component_type_label(const std::type_info& ti) {
  if (const TypeDesc* d = TypeRegistry::instance().find(std::type_index(ti))) return d->name;
  int status = 0;
  // The demangled text is malloc'd, hence std::free, which also accepts the null of a failure.
  char* dm = abi::__cxa_demangle(ti.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && dm ? dm : ti.name();
  std::free(dm);
  return out;
}

std::string type_name_of(const Component& c) { return component_type_label(typeid(c)); }

std::string_view arg_kind_name(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "none";
    case ArgKind::Int: return "int";
    case ArgKind::Float: return "float";
    case ArgKind::Bool: return "bool";
    case ArgKind::String: return "string";
  }
  return "none";
}

}  // namespace nl
