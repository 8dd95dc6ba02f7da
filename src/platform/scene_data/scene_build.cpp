/*
 * Turns a tree of specs into live engine objects, and rewrites binding errors so that they name
 * the file and JSON path of the value. The Builder keeps two tables, filled by create and equip
 * and read by bind through the index each spec carries, so each pass must finish over all roots
 * before the next begins. Reference values come back to resolve through a callback handed to the
 * field setters.
 */
#include "platform/scene_data/scene_build.hpp"

#include <algorithm>
#include <cctype>
#include <exception>
#include <string_view>

#include "platform/scene_data/json_reader.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/scene_data/object_fields.hpp"

namespace nl {
namespace {

using json = nlohmann::json;

// A BindError as a LoadError at the value's place. Arrays report the failing
// element as "[i]: ..."; those indices move into the JSON path.
[[noreturn]] void rethrow_bind(const BindError& e, const Source& src, const json& value, const std::string& what) {
  // For a float array whose third element is a string, the message is "[2]: expected a number".
  // The loop adds 2 to the pointer, moves found to that element and leaves "expected a number", to
  // which the value found is then added. Nested arrays give "[1]: [0]: ...", one turn of the loop
  // each.
  std::string msg = e.what();
  std::string ptr = src.pointer();
  const json* found = &value;
  while (msg.size() > 3 && msg[0] == '[') {
    std::size_t close = msg.find("]: ");
    if (close == std::string::npos || close == 1) break;
    std::string digits = msg.substr(1, close - 1);
    // At most nine digits, so stoul cannot overflow; other text in brackets is left in the
    // message.
    if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }) ||
        digits.size() > 9)
      break;
    std::size_t i = std::stoul(digits);
    ptr = pointer_append(ptr, i);
    found = found && found->is_array() && i < found->size() ? &(*found)[i] : nullptr;
    msg = msg.substr(close + 3);
  }
  // A message equal to the default form gains the value found; one with its own detail gains the
  // expectation, unless it already speaks of one.
  if (msg == "expected " + e.expected) {
    if (found) msg += ", found " + short_dump(*found);
  } else if (msg.find("expected") == std::string::npos) {
    msg += " (expected " + e.expected + ")";
  }
  throw LoadError(src.file(), ptr, what + ": " + msg);
}

[[noreturn]] void rethrow_other(const std::exception& e, const Source& src, const std::string& what) {
  throw LoadError(src.file(), src.pointer(), what + ": " + e.what());
}

class Builder {
 public:
  Builder(Engine& engine, const ExpandedScene& scene)
      : engine_(engine), objects_(scene.objects, nullptr), components_(scene.components, nullptr) {
    made_.reserve(scene.roots.size());
  }

  /// The top-level objects made so far.
  const std::vector<Ref<SceneObject>>& made() const { return made_; }

  // A root goes into made_ before its fields are set, so that a bad field still leaves it where
  // the cleanup can reach it.
  void create(const ObjectSpec& s, SceneObject* parent) {
    SceneObject& o = engine_.create_object(std::string(s.name()), parent);
    objects_[s.index] = &o;
    if (!parent) made_.emplace_back(o);
    for (auto& p : s.props) {
      if (p.key == "name" && p.value->is_string()) continue;  // given to create_object
      try {
        set_object_field(o, p.key, *p.value);
      } catch (const BindError& e) {
        rethrow_bind(e, p.src, *p.value, p.key);
      }
    }
    for (auto& ch : s.children) create(*ch, &o);
  }

  void equip(const ObjectSpec& s) {
    SceneObject& o = *objects_[s.index];
    for (auto& c : s.components) {
      try {
        components_[c.index] = &o.add_component(c.type->make());
      } catch (const std::exception& e) {
        rethrow_other(e, c.src, "creating a " + c.type->name);
      }
    }
    for (auto& ch : s.children) equip(*ch);
  }

  void bind(const ObjectSpec& s) {
    for (auto& c : s.components) {
      Component& built = *components_[c.index];
      for (auto& f : c.fields) {
        // The scope belongs to the value, not the component: a field overridden from the outer
        // file resolves "./" against that file's instance, while its neighbours keep the prefab's
        // own.
        const ObjectSpec* scope = f.src.scope;
        RefResolver resolve = [this, scope](std::string_view path) { return this->resolve(path, scope); };
        try {
          if (!f.field) {
            built.set_enabled(FieldTraits<bool>::from_json(*f.value, resolve));
          } else {
            f.field->set(built, *f.value, resolve);
          }
        } catch (const BindError& e) {
          rethrow_bind(e, f.src, *f.value, c.type->name + "." + f.key);
        } catch (const std::exception& e) {  // a setter of the game's own
          rethrow_other(e, f.src, c.type->name + "." + f.key);
        }
      }
    }
    for (auto& ch : s.children) bind(*ch);
  }

 private:
  SceneObject* resolve(std::string_view path, const ObjectSpec* scope) const {
    if (path == "." || path == "./" || path.starts_with("./")) {
      if (!scope)
        throw BindError(
            "a path from the scene's top level",
            "\"" + std::string(path) + "\" is relative to a prefab instance, but this value is not in a prefab");
      SceneObject* root = objects_[scope->index];
      return path.size() <= 2 ? root : root->find(path.substr(2));
    }
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Several roots may share a name. For "Levels/Level3/SpawnPos", each root called "Levels" is
    // searched for "Level3/SpawnPos" until one has it; a bare name takes the first root that
    // matches.
    for (auto& ref : made_) {
      SceneObject* r = ref.get();
      if (!r || r->name != first) continue;
      if (slash == std::string_view::npos) return r;
      if (SceneObject* f = r->find(rest)) return f;
    }
    // Nothing of this load matches: an object kept from an earlier scene may.
    return engine_.find(path);
  }

  Engine& engine_;
  std::vector<Ref<SceneObject>> made_;
  std::vector<SceneObject*> objects_;     // by ObjectSpec::index
  std::vector<Component*> components_;    // by ComponentSpec::index
};

}  // namespace

void build_objects(Engine& engine, const ExpandedScene& scene) {
  const auto& roots = scene.roots;
  // Opened before the try block, so it outlasts the cleanup in the handler.
  Engine::BuildScope scope(engine);
  Builder b(engine, scene);
  try {
    for (auto& r : roots) b.create(*r, nullptr);
    for (auto& r : roots) b.equip(*r);
    for (auto& r : roots) b.bind(*r);
  } catch (...) {
    // Still inside the build: no hook has run, and none will for half a scene.
    for (auto& m : b.made()) {
      if (SceneObject* o = m.get()) {
        o->set_active(false);
        o->destroy();
      }
    }
    throw;
  }
}

}  // namespace nl
