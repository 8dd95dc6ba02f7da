/*
 * Expands scene JSON into a tree of ObjectSpec, pulling in prefabs and laying overrides on top,
 * and checks keys, component types and field names on the way. expand_scene makes each top-level
 * spec and passes it to fill, which takes in the prefab first, then the object's own entries, then
 * its "set". Values are not copied: a ValueSpec points into the scene document or into a prefab
 * cached by the expander, so both must outlive the expanded scene. The object and component
 * counters run on from one scene to the next.
 */
#include "platform/scene_data/scene_expand.hpp"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "platform/scene_data/json_reader.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/scene_data/object_fields.hpp"

namespace nl {
namespace {

using json = nlohmann::json;

[[noreturn]] void fail(const DocLabel* doc, const json& at, std::string msg) {
  throw LoadError(doc->file, pointer_of(*doc->root, &at), std::move(msg));
}

// A constant because it sizes an array in fill, which throws if the list of names has another
// length.
constexpr std::size_t kObjectFieldCount = 7;  // object_field_names()

std::string list(const std::vector<std::string>& names) {
  std::string out;
  for (auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// Levenshtein distance in a single row. Before row[j] is overwritten it holds the value from the
// line above, row[j - 1] is already the new one, and diag keeps the old row[j - 1]. For "ab" and
// "b" the row goes from 0 1 to 1 1 to 2 1, so the distance is 1.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diag = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

// `at` is where the name was written (a "Type.field" key names it inside a value's key).
const TypeDesc& component_type(const json& name, const DocLabel* doc, const json* at = nullptr) {
  // The error position is found by address, so a name held in a temporary must come with the
  // document value it was cut from.
  if (!at) at = &name;
  if (!name.is_string()) fail(doc, *at, "expected the name of a component type, found " + short_dump(name));
  const std::string& n = name.get_ref<const std::string&>();
  if (const TypeDesc* t = TypeRegistry::instance().find(n)) return *t;
  std::string msg = "unknown component type \"" + n + "\"";
  // The distance costs the product of both lengths, so very long names get no suggestion. The hint
  // is the first type within two edits in registration order, not necessarily the closest.
  if (n.size() < 200) {
    for (const TypeDesc* t : TypeRegistry::instance().all()) {
      if (edit_distance(n, t->name) <= 2) {
        msg += " (did you mean \"" + t->name + "\"?)";
        break;
      }
    }
  }
  fail(doc, *at, msg + "; expected a registered component type");
}

// The field's description, or null for "enabled".
const FieldDesc* check_field(const TypeDesc& t, const std::string& key, const DocLabel* doc, const json& at) {
  // Tested first, so "enabled" means the component's own switch even if a type registers a field
  // of that name.
  if (key == "enabled") return nullptr;
  if (const FieldDesc* f = t.field(key)) return f;
  auto names = t.field_names();
  names.push_back("enabled");
  fail(doc, at, "unknown field \"" + key + "\" of " + t.name + "; its fields: " + list(names));
}

// Keeps one entry per key. A later write replaces value, source and description but holds the old
// position, so if a prefab gives "name" then "tag" and the instance gives a new "name", the order
// stays name, tag. Errors then point at the value that won.
void put(std::vector<ValueSpec>& values, const std::string& key, const json* v, Source src,
         const FieldDesc* field = nullptr) {
  for (auto& e : values) {
    if (e.key == key) {
      e.value = v;
      e.src = std::move(src);
      e.field = field;
      return;
    }
  }
  values.push_back({key, v, std::move(src), field});
}

const std::vector<std::string>& object_keys() {
  static const std::vector<std::string> keys = [] {
    auto k = object_field_names();
    k.insert(k.end(), {"components", "children", "prefab", "set"});
    return k;
  }();
  return keys;
}

// Prefab names are file names under prefabs/; nothing may reach outside it.
bool safe_prefab_name(const std::string& n) {
  if (n.empty() || n.size() > 200 || n.front() == '/' || n.back() == '/') return false;
  if (n.find('\\') != std::string::npos || n.find('\0') != std::string::npos) return false;
  std::string_view rest = n;
  // "Vehicles/Car" is checked as "Vehicles" and then "Car"; "a//b" fails on its empty middle
  // segment, and "a/../b" on the dots.
  while (!rest.empty()) {
    auto slash = rest.find('/');
    std::string_view seg = rest.substr(0, slash);
    if (seg.empty() || seg == "." || seg == "..") return false;
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
  }
  return true;
}

// Takes the first child of each name, and the empty path gives the root itself. Names are read
// from the specs, so a name already overridden counts under its new value.
ObjectSpec* find_in(ObjectSpec& root, std::string_view path) {
  ObjectSpec* cur = &root;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view seg = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    ObjectSpec* next = nullptr;
    for (auto& ch : cur->children) {
      if (ch->name() == seg) {
        next = ch.get();
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
  }
  return cur;
}

// Gives the objects and components of a second scene from the same expander
// indices of their own from 0.
void renumber_into(ObjectSpec& o, std::size_t& objects, std::size_t& components) {
  o.index = objects++;
  for (auto& c : o.components) c.index = components++;
  for (auto& ch : o.children) renumber_into(*ch, objects, components);
}

// The builder uses the indices as slots in tables sized to one scene. If the first scene had 3
// objects, the 2 of the next are made as 3 and 4 and become 0 and 1 here.
void renumber(ExpandedScene& s) {
  std::size_t objects = 0, components = 0;
  for (auto& r : s.roots) renumber_into(*r, objects, components);
}

}  // namespace

// Worked out only when asked for, so that a Source costs a few pointers and the search through the
// document is left to errors.
std::string Source::pointer() const { return at ? pointer_of(*doc->root, at) : std::string(); }

// The view points into the JSON text value, not into this spec. Without a string name it is empty.
std::string_view ObjectSpec::name() const {
  for (auto& p : props)
    if (p.key == "name" && p.value->is_string()) return p.value->get_ref<const std::string&>();
  return {};
}

SceneExpander::SceneExpander(std::filesystem::path prefab_dir) : prefab_dir_(std::move(prefab_dir)) {}

// The text pointers lead into the prefab cache and last as long as the expander does.
std::vector<SceneExpander::PrefabFile> SceneExpander::prefab_files() const {
  std::vector<PrefabFile> out;
  out.reserve(prefabs_.size());
  for (auto& [name, d] : prefabs_) out.push_back({d->path, &d->text});
  return out;
}

ExpandedScene SceneExpander::expand_scene(const json& doc, const std::string& file) {
  // Each label has its own allocation, because every Source of this scene keeps its address while
  // files_ may grow with later scenes.
  files_.push_back(std::make_unique<DocLabel>(DocLabel{file, &doc}));
  const DocLabel* f = files_.back().get();
  if (!doc.is_object()) fail(f, doc, "expected a scene {\"objects\": [...]}, found " + short_dump(doc));
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (it.key() != "objects") fail(f, *it, "unknown key \"" + it.key() + "\"; a scene has only \"objects\"");
  }
  auto objs_at = doc.find("objects");
  if (objs_at == doc.end()) fail(f, doc, "expected \"objects\": an array of objects");
  const json& objs = *objs_at;
  if (!objs.is_array()) fail(f, objs, "expected an array of objects, found " + short_dump(objs));
  ExpandedScene out;
  const std::size_t objects_before = objects_, components_before = components_;
  out.roots.reserve(objs.size());
  for (const json& o_json : objs) {
    auto o = new_object(f, o_json);
    fill(*o, o_json, f, nullptr, 1);
    out.roots.push_back(std::move(o));
  }
  if (objects_before != 0 || components_before != 0) renumber(out);
  out.objects = objects_ - objects_before;
  out.components = components_ - components_before;
  return out;
}

// Counting comes before allocating, so prefabs that multiply through nesting stop at the limit
// instead of filling memory.
std::unique_ptr<ObjectSpec> SceneExpander::new_object(const DocLabel* doc, const json& at) {
  if (++objects_ > kMaxSceneObjects)
    fail(doc, at, "the scene expands to more than " + std::to_string(kMaxSceneObjects) + " objects");
  auto o = std::make_unique<ObjectSpec>();
  o->index = objects_ - 1;
  return o;
}

// Writes into `out` rather than returning a spec, so that a prefab's root and the object that
// names it become one. `scope` is the instance root that "./" paths in this document start from,
// or null outside a prefab. Each prefab step also uses up a level: an instance at depth 1 has its
// prefab root filled at depth 2 and that root's children at 3.
void SceneExpander::fill(ObjectSpec& out, const json& j, const DocLabel* doc, const ObjectSpec* scope, int depth) {
  if (depth > kMaxObjectDepth)
    fail(doc, j, "objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels (children and prefabs)");
  if (!j.is_object()) fail(doc, j, "expected an object {\"name\": ...}, found " + short_dump(j));
  // One pass over the keys: the object fields by their place in object_field_names().
  const auto& field_names = object_field_names();
  if (field_names.size() != kObjectFieldCount) throw std::logic_error("object fields and the expander disagree");
  const json* fields[kObjectFieldCount] = {};
  const json *prefab_name = nullptr, *set = nullptr, *components = nullptr, *children = nullptr;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k == "components") {
      components = &*it;
    } else if (k == "children") {
      children = &*it;
    } else if (k == "prefab") {
      prefab_name = &*it;
    } else if (k == "set") {
      set = &*it;
    } else {
      auto f = std::find(field_names.begin(), field_names.end(), k);
      if (f == field_names.end())
        fail(doc, *it, "unknown key \"" + k + "\"; an object has " + list(object_keys()));
      fields[f - field_names.begin()] = &*it;
    }
  }
  const bool instance = prefab_name != nullptr;
  if (instance) {
    const Doc& d = prefab(*prefab_name, doc);
    // Pushed only after prefab() has looked for a cycle, or the name would find itself. It comes
    // off again after the fill, so siblings may use the same prefab.
    expanding_.push_back(prefab_name->get<std::string>());
    // The prefab's values get `out` itself as scope. This call also insists on a name, which is
    // why an instance may leave its own out.
    fill(out, d.root, &d.label, &out, depth + 1);
    expanding_.pop_back();
  } else if (!fields[0]) {  // "name"
    fail(doc, j, "expected \"name\": every object needs a name");
  } else if (set) {
    fail(doc, *set, "\"set\" overrides fields inside a prefab instance; this object has no \"prefab\"");
  }
  // Overwrites the place recorded by the prefab's fill, so the object counts as written where the
  // instance stands.
  out.src = {doc, &j, scope};
  if (out.props.empty()) out.props.reserve(kObjectFieldCount);
  // Goes by the order of the field names, not of the JSON keys; values from the prefab are already
  // in props and are replaced here.
  for (std::size_t i = 0; i < kObjectFieldCount; ++i) {
    if (fields[i]) put(out.props, field_names[i], fields[i], {doc, fields[i], scope});
  }
  if (components) {
    const json& cs = *components;
    if (!cs.is_array()) fail(doc, cs, "expected an array of components, found " + short_dump(cs));
    out.components.reserve(out.components.size() + cs.size());
    for (const json& c : cs) add_component(out, c, {doc, &c, scope});
  }
  if (children) {
    const json& ch = *children;
    if (!ch.is_array()) fail(doc, ch, "expected an array of objects, found " + short_dump(ch));
    out.children.reserve(out.children.size() + ch.size());
    for (const json& c : ch) {
      auto child = new_object(doc, c);
      fill(*child, c, doc, scope, depth + 1);
      out.children.push_back(std::move(child));
    }
  }
  // Comes last, so paths and types in "set" can also reach the children and components the
  // instance added itself.
  if (instance && set) apply_set(out, *set, doc, scope);
}

void SceneExpander::add_component(ObjectSpec& out, const json& j, const Source& src) {
  const DocLabel* doc = src.doc;
  if (!j.is_object()) fail(doc, j, "expected a component {\"type\": ...}, found " + short_dump(j));
  auto type_at = j.find("type");
  if (type_at == j.end()) fail(doc, j, "expected \"type\": every component names its type");
  const TypeDesc& t = component_type(*type_at, doc);
  // The registrar leaves make empty for abstract classes and for those without a default
  // constructor. Refusing them here means the builder can call make without a test.
  if (!t.make)
    fail(doc, *type_at, t.name + " cannot be added to an object (it is abstract); expected a concrete type");
  ComponentSpec cs{&t, src, {}, components_++};
  // "type" was found above, so the size is at least 1 and the subtraction cannot wrap.
  cs.fields.reserve(j.size() - 1);
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it == type_at) continue;
    cs.fields.push_back({it.key(), &*it, {doc, &*it, src.scope}, check_field(t, it.key(), doc, *it)});
  }
  out.components.push_back(std::move(cs));
}

void SceneExpander::apply_set(ObjectSpec& instance, const json& set, const DocLabel* doc, const ObjectSpec* scope) {
  if (!set.is_object())
    fail(doc, set, "expected {\"Path/In/Prefab\": {\"Type.field\": value}}, found " + short_dump(set));
  for (auto pit = set.begin(); pit != set.end(); ++pit) {
    const std::string& path = pit.key();
    const json& overrides = *pit;
    ObjectSpec* target = find_in(instance, path);
    if (!target) fail(doc, overrides, "no object at \"" + path + "\" in this prefab instance (\"\" is its root)");
    if (!overrides.is_object())
      fail(doc, overrides, "expected {\"Type.field\": value, ...}, found " + short_dump(overrides));
    for (auto kit = overrides.begin(); kit != overrides.end(); ++kit) {
      const std::string& key = kit.key();
      const json& v = *kit;
      // Only the first dot splits: "TimeScript.TimerVal" gives the type "TimeScript" and the field
      // "TimerVal". A key with no dot is a field of the object itself.
      auto dot = key.find('.');
      if (dot == std::string::npos) {
        if (!is_object_field(key))
          fail(doc, v,
               "expected \"Type.field\" or an object field (" + list(object_field_names()) + "), found \"" + key +
                   "\"");
        put(target->props, key, &v, {doc, &v, scope});
        continue;
      }
      const TypeDesc& t = component_type(json(key.substr(0, dot)), doc, &v);
      std::string field = key.substr(dot + 1);
      const FieldDesc* desc = check_field(t, field, doc, v);
      // The key may name a base class; the first component of that type or of one derived from it
      // takes the value, and later ones are left alone.
      auto c = std::find_if(target->components.begin(), target->components.end(),
                            [&](const ComponentSpec& s) { return s.type->is_a(t); });
      if (c == target->components.end())
        fail(doc, v, "the object at \"" + path + "\" of this prefab instance has no " + t.name);
      // Bound as the component's own type sees the name (a derived type may hide a base's field).
      if (desc) desc = c->type->field(field);
      put(c->fields, field, &v, {doc, &v, scope}, desc);
    }
  }
}

// Returns the cached document, reading the file on first use. The reference stays good while
// nested prefabs are loaded, since each Doc is allocated on its own.
const SceneExpander::Doc& SceneExpander::prefab(const json& name, const DocLabel* doc) {
  if (!name.is_string()) fail(doc, name, "expected the name of a prefab, found " + short_dump(name));
  const std::string& n = name.get_ref<const std::string&>();
  if (!safe_prefab_name(n))
    fail(doc, name, "expected a prefab name like \"Vehicles/Car\" (a file under prefabs/), found \"" + n + "\"");
  // Must come before the cache lookup: a prefab being expanded is already cached and would
  // otherwise recurse. If A contains B and B names A, the message reads "A -> B -> A".
  if (std::find(expanding_.begin(), expanding_.end(), n) != expanding_.end()) {
    std::string chain;
    for (auto& e : expanding_) chain += e + " -> ";
    fail(doc, name, "prefab cycle: " + chain + n);
  }
  if (auto it = prefabs_.find(n); it != prefabs_.end()) return *it->second;
  std::filesystem::path path = prefab_dir_ / (n + ".json");
  // With an error code, a path that cannot be examined is reported at the prefab's name like a
  // missing file, not as a filesystem exception.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    fail(doc, name, "no prefab \"" + n + "\" (expected the file " + path.string() + ")");
  auto d = std::make_unique<Doc>();
  d->label.file = path.string();
  d->path = path;
  d->text = read_data_file(path, d->label.file);
  d->root = read_json_text(d->text, d->label.file);
  // Set once root has its final place inside the Doc; positions are later found by comparing
  // addresses below it.
  d->label.root = &d->root;
  // Stored only after reading and parsing have succeeded, so a failed file leaves no entry behind.
  return *prefabs_.emplace(n, std::move(d)).first->second;
}

}  // namespace nl
