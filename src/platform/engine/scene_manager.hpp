#pragma once
// The build list and scene loading. A load is a request: it happens at the
// end of the frame, when every top-level object not marked keep_across_loads
// is disabled and destroyed and the new scene is built by the scene builder.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nl {

class Engine;

struct SceneEntry {
  std::string name;
  std::string file;  // where the builder finds it (a path under the content root)
};

/// Builds the objects of a scene (the engine holds a build scope around it).
/// Throws on bad scene data; the message names the file and place.
using SceneBuilder = std::function<void(Engine&, const SceneEntry&)>;

class SceneManager {
 public:
  void set_build_list(std::vector<SceneEntry> list) { list_ = std::move(list); }
  const std::vector<SceneEntry>& build_list() const { return list_; }
  void set_builder(SceneBuilder b) { builder_ = std::move(b); }

  /// Requests a load at the end of the frame; an unknown scene is logged and ignored.
  void load(std::string_view name);
  void load(int index);
  bool load_pending() const { return pending_.has_value(); }

  /// Index and name of the scene loaded last (-1 and "" before the first).
  int active_index() const { return active_; }
  std::string active_name() const;
  std::optional<int> index_of(std::string_view name) const;
  /// How many scene loads have completed this run.
  int loads_completed() const { return loads_; }

 private:
  friend class Engine;
  std::vector<SceneEntry> list_;
  SceneBuilder builder_;
  std::optional<int> pending_;
  int active_ = -1;
  int loads_ = 0;
};

}  // namespace nl
