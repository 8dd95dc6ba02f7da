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
#include <string_view>
#include <vector>

#include "platform/engine/object.hpp"
#include "platform/scene_data/reflect.hpp"

namespace nl {

/// Objects nested deeper than this (children and prefabs together) are refused.
inline constexpr int kMaxObjectDepth = 64;
/// A scene that expands to more objects than this is refused.
inline constexpr std::size_t kMaxSceneObjects = 100000;

struct ObjectSpec;

/// A document values are read from: its name in errors and its root.
struct DocLabel {
  std::string file;
  const nlohmann::json* root = nullptr;
};

/// Where a value was written, and the prefab instance its "./" paths start from.
/// The JSON path is worked out only when an error needs it: a large scene has
/// hundreds of thousands of values and no errors.
struct Source {
  const DocLabel* doc = nullptr;
  const nlohmann::json* at = nullptr;  // the value itself, inside doc->root
  const ObjectSpec* scope = nullptr;   // null: written in the scene file itself

  const std::string& file() const { return doc->file; }
  std::string pointer() const;
};

struct ValueSpec {
  std::string key;
  const nlohmann::json* value;
  Source src;
  const FieldDesc* field = nullptr;  // a component's field; null for "enabled" and object fields
};

// The tree is never written while building, so one expansion can be built
// any number of times; what each build made is kept by the builder, by index.
struct ComponentSpec {
  const TypeDesc* type;
  Source src;
  std::vector<ValueSpec> fields;  // "enabled" and the type's fields
  std::size_t index = 0;          // unique in the scene, below ExpandedScene::components
};

struct ObjectSpec {
  Source src;
  std::vector<ValueSpec> props;  // object fields (object_fields.hpp), "name" among them
  std::vector<ComponentSpec> components;
  std::vector<std::unique_ptr<ObjectSpec>> children;
  std::size_t index = 0;  // unique in the scene, below ExpandedScene::objects

  /// The "name" written, or "" when it is missing or not a string (binding reports that).
  std::string_view name() const;
};

struct ExpandedScene {
  std::vector<std::unique_ptr<ObjectSpec>> roots;
  std::size_t objects = 0, components = 0;
};

class SceneExpander {
 public:
  explicit SceneExpander(std::filesystem::path prefab_dir);

  /// The top-level objects of a scene document {"objects": [...]}. Throws LoadError.
  /// `doc` and this expander (it holds the prefabs) must outlive the returned tree.
  ExpandedScene expand_scene(const nlohmann::json& doc, const std::string& file);

  /// Every prefab file read so far, with the bytes it was parsed from.
  struct PrefabFile {
    std::filesystem::path path;
    const std::string* text;
  };
  std::vector<PrefabFile> prefab_files() const;

 private:
  struct Doc {
    DocLabel label;
    std::filesystem::path path;
    std::string text;
    nlohmann::json root;
  };

  void fill(ObjectSpec& out, const nlohmann::json& j, const DocLabel* doc, const ObjectSpec* scope, int depth);
  void add_component(ObjectSpec& out, const nlohmann::json& j, const Source& src);
  void apply_set(ObjectSpec& instance, const nlohmann::json& set, const DocLabel* doc, const ObjectSpec* scope);
  const Doc& prefab(const nlohmann::json& name, const DocLabel* doc);
  std::unique_ptr<ObjectSpec> new_object(const DocLabel* doc, const nlohmann::json& at);

  std::filesystem::path prefab_dir_;
  std::map<std::string, std::unique_ptr<Doc>, std::less<>> prefabs_;
  std::vector<std::unique_ptr<DocLabel>> files_;  // labels of documents not in prefabs_
  std::vector<std::string> expanding_;               // prefab names, outermost first
  std::size_t objects_ = 0;
  std::size_t components_ = 0;
};

}  // namespace nl
