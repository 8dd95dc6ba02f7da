#include "platform/scene_data/scene_expand.hpp"

#include <algorithm>
#include <string_view>

#include "platform/scene_data/json_reader.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/scene_data/object_fields.hpp"

namespace nl {
namespace {

using json = nlohmann::json;

[[noreturn]] void fail(const std::string* file, const std::string& ptr, std::string msg) {
  throw LoadError(*file, ptr, std::move(msg));
}

std::string list(const std::vector<std::string>& names) {
  std::string out;
  for (auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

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

const TypeDesc& component_type(const json& name, const std::string* file, const std::string& ptr) {
  if (!name.is_string()) fail(file, ptr, "expected the name of a component type, found " + short_dump(name));
  const std::string& n = name.get_ref<const std::string&>();
  if (const TypeDesc* t = TypeRegistry::instance().find(n)) return *t;
  std::string msg = "unknown component type \"" + n + "\"";
  if (n.size() < 200) {
    for (const TypeDesc* t : TypeRegistry::instance().all()) {
      if (edit_distance(n, t->name) <= 2) {
        msg += " (did you mean \"" + t->name + "\"?)";
        break;
      }
    }
  }
  fail(file, ptr, msg + "; expected a registered component type");
}

void check_field(const TypeDesc& t, const std::string& key, const std::string* file, const std::string& ptr) {
  if (key == "enabled" || t.field(key)) return;
  auto names = t.field_names();
  names.push_back("enabled");
  fail(file, ptr, "unknown field \"" + key + "\" of " + t.name + "; its fields: " + list(names));
}

void put(std::vector<ValueSpec>& values, const std::string& key, const json* v, Source src) {
  for (auto& e : values) {
    if (e.key == key) {
      e.value = v;
      e.src = std::move(src);
      return;
    }
  }
  values.push_back({key, v, std::move(src)});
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
  while (!rest.empty()) {
    auto slash = rest.find('/');
    std::string_view seg = rest.substr(0, slash);
    if (seg.empty() || seg == "." || seg == "..") return false;
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
  }
  return true;
}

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

}  // namespace

std::string ObjectSpec::name() const {
  for (auto& p : props)
    if (p.key == "name" && p.value->is_string()) return p.value->get<std::string>();
  return {};
}

SceneExpander::SceneExpander(std::filesystem::path prefab_dir) : prefab_dir_(std::move(prefab_dir)) {}

std::vector<std::unique_ptr<ObjectSpec>> SceneExpander::expand_scene(const json& doc, const std::string& file) {
  files_.push_back(std::make_unique<std::string>(file));
  const std::string* f = files_.back().get();
  if (!doc.is_object()) fail(f, "", "expected a scene {\"objects\": [...]}, found " + short_dump(doc));
  for (auto& [k, v] : doc.items()) {
    if (k != "objects") fail(f, pointer_append("", k), "unknown key \"" + k + "\"; a scene has only \"objects\"");
  }
  if (!doc.contains("objects")) fail(f, "", "expected \"objects\": an array of objects");
  const json& objs = doc["objects"];
  if (!objs.is_array()) fail(f, "/objects", "expected an array of objects, found " + short_dump(objs));
  std::vector<std::unique_ptr<ObjectSpec>> out;
  for (std::size_t i = 0; i < objs.size(); ++i) {
    std::string ptr = pointer_append("/objects", i);
    auto o = new_object(f, ptr);
    fill(*o, objs[i], f, ptr, nullptr, 1);
    out.push_back(std::move(o));
  }
  return out;
}

std::unique_ptr<ObjectSpec> SceneExpander::new_object(const std::string* file, const std::string& ptr) {
  if (++objects_ > kMaxSceneObjects)
    fail(file, ptr, "the scene expands to more than " + std::to_string(kMaxSceneObjects) + " objects");
  return std::make_unique<ObjectSpec>();
}

void SceneExpander::fill(ObjectSpec& out, const json& j, const std::string* file, const std::string& ptr,
                         const ObjectSpec* scope, int depth) {
  if (depth > kMaxObjectDepth)
    fail(file, ptr, "objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels (children and prefabs)");
  if (!j.is_object()) fail(file, ptr, "expected an object {\"name\": ...}, found " + short_dump(j));
  for (auto& [k, v] : j.items()) {
    if (std::find(object_keys().begin(), object_keys().end(), k) == object_keys().end())
      fail(file, pointer_append(ptr, k), "unknown key \"" + k + "\"; an object has " + list(object_keys()));
  }
  const bool instance = j.contains("prefab");
  if (instance) {
    const Doc& d = prefab(j["prefab"], file, pointer_append(ptr, "prefab"));
    expanding_.push_back(j["prefab"].get<std::string>());
    fill(out, d.root, &d.file, "", &out, depth + 1);
    expanding_.pop_back();
  } else if (!j.contains("name")) {
    fail(file, ptr, "expected \"name\": every object needs a name");
  } else if (j.contains("set")) {
    fail(file, pointer_append(ptr, "set"),
         "\"set\" overrides fields inside a prefab instance; this object has no \"prefab\"");
  }
  out.src = {file, ptr, scope};
  for (const std::string& key : object_field_names()) {
    if (j.contains(key)) put(out.props, key, &j[key], {file, pointer_append(ptr, key), scope});
  }
  if (j.contains("components")) {
    const json& cs = j["components"];
    std::string cptr = pointer_append(ptr, "components");
    if (!cs.is_array()) fail(file, cptr, "expected an array of components, found " + short_dump(cs));
    for (std::size_t i = 0; i < cs.size(); ++i) add_component(out, cs[i], {file, pointer_append(cptr, i), scope});
  }
  if (j.contains("children")) {
    const json& ch = j["children"];
    std::string cptr = pointer_append(ptr, "children");
    if (!ch.is_array()) fail(file, cptr, "expected an array of objects, found " + short_dump(ch));
    for (std::size_t i = 0; i < ch.size(); ++i) {
      std::string p = pointer_append(cptr, i);
      auto child = new_object(file, p);
      fill(*child, ch[i], file, p, scope, depth + 1);
      out.children.push_back(std::move(child));
    }
  }
  if (instance && j.contains("set")) apply_set(out, j["set"], file, pointer_append(ptr, "set"), scope);
}

void SceneExpander::add_component(ObjectSpec& out, const json& j, const Source& src) {
  const std::string* file = src.file;
  if (!j.is_object()) fail(file, src.pointer, "expected a component {\"type\": ...}, found " + short_dump(j));
  if (!j.contains("type")) fail(file, src.pointer, "expected \"type\": every component names its type");
  std::string tptr = pointer_append(src.pointer, "type");
  const TypeDesc& t = component_type(j["type"], file, tptr);
  if (!t.make) fail(file, tptr, t.name + " cannot be added to an object (it is abstract); expected a concrete type");
  ComponentSpec cs{&t, src, {}};
  for (auto& [k, v] : j.items()) {
    if (k == "type") continue;
    std::string p = pointer_append(src.pointer, k);
    check_field(t, k, file, p);
    cs.fields.push_back({k, &v, {file, p, src.scope}});
  }
  out.components.push_back(std::move(cs));
}

void SceneExpander::apply_set(ObjectSpec& instance, const json& set, const std::string* file, const std::string& ptr,
                              const ObjectSpec* scope) {
  if (!set.is_object())
    fail(file, ptr, "expected {\"Path/In/Prefab\": {\"Type.field\": value}}, found " + short_dump(set));
  for (auto& [path, overrides] : set.items()) {
    std::string pptr = pointer_append(ptr, path);
    ObjectSpec* target = find_in(instance, path);
    if (!target) fail(file, pptr, "no object at \"" + path + "\" in this prefab instance (\"\" is its root)");
    if (!overrides.is_object())
      fail(file, pptr, "expected {\"Type.field\": value, ...}, found " + short_dump(overrides));
    for (auto& [key, v] : overrides.items()) {
      std::string kptr = pointer_append(pptr, key);
      auto dot = key.find('.');
      if (dot == std::string::npos) {
        if (!is_object_field(key))
          fail(
              file, kptr,
              "expected \"Type.field\" or an object field (" + list(object_field_names()) + "), found \"" + key + "\"");
        put(target->props, key, &v, {file, kptr, scope});
        continue;
      }
      const TypeDesc& t = component_type(json(key.substr(0, dot)), file, kptr);
      std::string field = key.substr(dot + 1);
      check_field(t, field, file, kptr);
      auto c = std::find_if(target->components.begin(), target->components.end(),
                            [&](const ComponentSpec& s) { return s.type->is_a(t); });
      if (c == target->components.end())
        fail(file, kptr, "the object at \"" + path + "\" of this prefab instance has no " + t.name);
      put(c->fields, field, &v, {file, kptr, scope});
    }
  }
}

const SceneExpander::Doc& SceneExpander::prefab(const json& name, const std::string* file, const std::string& ptr) {
  if (!name.is_string()) fail(file, ptr, "expected the name of a prefab, found " + short_dump(name));
  const std::string& n = name.get_ref<const std::string&>();
  if (!safe_prefab_name(n))
    fail(file, ptr, "expected a prefab name like \"Vehicles/Car\" (a file under prefabs/), found \"" + n + "\"");
  if (std::find(expanding_.begin(), expanding_.end(), n) != expanding_.end()) {
    std::string chain;
    for (auto& e : expanding_) chain += e + " -> ";
    fail(file, ptr, "prefab cycle: " + chain + n);
  }
  if (auto it = prefabs_.find(n); it != prefabs_.end()) return *it->second;
  std::filesystem::path path = prefab_dir_ / (n + ".json");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    fail(file, ptr, "no prefab \"" + n + "\" (expected the file " + path.string() + ")");
  auto d = std::make_unique<Doc>();
  d->file = path.string();
  d->root = read_json_file(path, d->file);
  return *prefabs_.emplace(n, std::move(d)).first->second;
}

}  // namespace nl
