#pragma once
// A scene document turned into a tree of object descriptions, with every
// prefab instance filled in. Nothing is built yet; every value remembers the
// file and JSON path it was written at, so errors found while building still
// point at the right line of the right file (a prefab's, when it came from one).
//
//   OBJECT := {"name", "tag", "active", "keep_across_loads", "local_position",
//              "local_rotation", "local_scale", "components": [...], "children": [...]}
//   An instance: {"prefab": "NAME", <overrides of the root's keys>,
//                 "set": {"Path/In/Prefab": {"Type.field": VALUE, "active": false}}}
//   (components and children of an instance are appended to the prefab's).
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/object.hpp"
#include "platform/scene_data/reflect.hpp"

namespace nl {

/// Objects nested deeper than this (children and prefabs together) are refused.
inline constexpr int kMaxObjectDepth = 64;
/// A scene that expands to more objects than this is refused.
inline constexpr std::size_t kMaxSceneObjects = 100000;

struct ObjectSpec;

/// Where a value was written, and the prefab instance its "./" paths start from.
struct Source {
  const std::string* file = nullptr;
  std::string pointer;
  const ObjectSpec* scope = nullptr;  // null: written in the scene file itself
};

struct ValueSpec {
  std::string key;
  const nlohmann::json* value;
  Source src;
};

struct ComponentSpec {
  const TypeDesc* type;
  Source src;
  std::vector<ValueSpec> fields;  // "enabled" and the type's fields
  Component* built = nullptr;
};

struct ObjectSpec {
  Source src;
  std::vector<ValueSpec> props;  // object fields (object_fields.hpp), "name" among them
  std::vector<ComponentSpec> components;
  std::vector<std::unique_ptr<ObjectSpec>> children;
  SceneObject* built = nullptr;

  std::string name() const;
};

class SceneExpander {
 public:
  explicit SceneExpander(std::filesystem::path prefab_dir);

  /// The top-level objects of a scene document {"objects": [...]}. Throws LoadError.
  /// `doc` must outlive the returned tree (it points into it).
  std::vector<std::unique_ptr<ObjectSpec>> expand_scene(const nlohmann::json& doc, const std::string& file);

 private:
  struct Doc {
    std::string file;
    nlohmann::json root;
  };

  void fill(ObjectSpec& out, const nlohmann::json& j, const std::string* file, const std::string& ptr,
            const ObjectSpec* scope, int depth);
  void add_component(ObjectSpec& out, const nlohmann::json& j, const Source& src);
  void apply_set(ObjectSpec& instance, const nlohmann::json& set, const std::string* file, const std::string& ptr,
                 const ObjectSpec* scope);
  const Doc& prefab(const nlohmann::json& name, const std::string* file, const std::string& ptr);
  std::unique_ptr<ObjectSpec> new_object(const std::string* file, const std::string& ptr);

  std::filesystem::path prefab_dir_;
  std::map<std::string, std::unique_ptr<Doc>> prefabs_;
  std::vector<std::unique_ptr<std::string>> files_;  // labels of documents not in prefabs_
  std::vector<std::string> expanding_;               // prefab names, outermost first
  std::size_t objects_ = 0;
};

}  // namespace nl
