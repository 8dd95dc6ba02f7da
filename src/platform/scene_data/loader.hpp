#pragma once
// The content root (config.json, scenes/, prefabs/) and building scenes from
// it. A scene file is {"objects": [OBJECT, ...]}; see scene_expand.hpp for
// the object format and prefabs, scene_build.hpp for how they are built.
// Every error is a LoadError naming the file, the JSON path and what was
// expected; the app stops with status 2 on one before any frame runs.
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/scene_manager.hpp"

namespace nl {

class Engine;

class LoadError : public std::runtime_error {
 public:
  /// what() = "<file>: <json path>: <message>" (the path is left out when empty).
  LoadError(std::string file, std::string json_path, std::string message);
  std::string file, json_path;
  /// What was wrong and what was expected, without the place.
  std::string message;
};

class Content {
 public:
  /// Reads the content root: config.json and scenes/build_list.json. Throws LoadError.
  static Content open(const std::filesystem::path& root);

  const std::filesystem::path& root() const;
  const nlohmann::json& config() const;
  const std::vector<SceneEntry>& build_list() const;

  /// Builds a scene's objects into the engine (the engine holds the build scope). Throws LoadError;
  /// the objects of a failed build are deactivated and marked for destruction. The file is read
  /// and expanded once and kept while it and its prefabs read the same, byte for byte.
  void build(Engine& engine, const SceneEntry& scene) const;
  /// Builds a scene document already read; `file` names it in errors.
  void build_json(Engine& engine, const nlohmann::json& scene, const std::string& file) const;
  /// A copyable functor calling build(); it keeps the content alive.
  SceneBuilder builder() const;
  /// Builds every scene of the build list in a validation-only engine, in build order as a run
  /// loads them (objects kept across loads stay for the later scenes); throws the first LoadError.
  void check_all_scenes() const;
  /// Every file the scene builds so far read (each scene and the prefabs it
  /// uses) with its bytes; they stay valid until the next build.
  std::vector<std::pair<std::filesystem::path, std::string_view>> files_read() const;

  struct State;

 private:
  explicit Content(std::shared_ptr<const State> s) : s_(std::move(s)) {}
  std::shared_ptr<const State> s_;
};

/// The run's content (set by the app at start-up; tests may set their own, or nullptr).
void set_content(std::shared_ptr<const Content> c);
const Content* current_content();
/// The same, kept alive while the caller holds it (set_content may replace it meanwhile).
std::shared_ptr<const Content> current_content_shared();

/// A value of config.json by dotted key ("ads.banner_unit", "promo_pages.0");
/// `def` when there is no content, the key is missing or the value has another type.
std::string config_string(std::string_view dotted_key, std::string_view def = "");
double config_number(std::string_view dotted_key, double def);
bool config_bool(std::string_view dotted_key, bool def);

/// Checks a config document against the keys the game knows; throws LoadError.
void validate_config(const nlohmann::json& config, const std::string& file);

/// The shipped content root, found from where the executable is, never from
/// where it was built: $NITROLANE_CONTENT if set, else the first of
/// <bin>/../share/nitrolane (installed), <bin>/data and <bin>/../data (the
/// build tree's link to data/) that has scenes/build_list.json, else the
/// installed path (which then fails to open, naming it).
std::filesystem::path default_content_root();

}  // namespace nl
