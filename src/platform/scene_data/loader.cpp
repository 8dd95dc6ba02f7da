/*
 * Opens a content root and builds its scenes into an engine, keeping expanded scenes so that a
 * repeated load need not parse them again. Content::open reads the config and the build list; for
 * scene files it only checks that they exist. Each build reads the scene's bytes, compares them
 * and those of its prefabs with the cached entry, and expands afresh on a difference before
 * passing the tree to build_objects. Copies of a Content and the functors from builder() share one
 * state, cache included. The run's current content sits in a global with its own lock.
 */
#include "platform/scene_data/loader.hpp"

#include <cstdlib>
#include <map>
#include <mutex>
#include <set>

#include "platform/engine/engine.hpp"
#include "platform/scene_data/json_reader.hpp"
#include "platform/scene_data/scene_build.hpp"
#include "platform/scene_data/scene_expand.hpp"

namespace nl {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// A scene file parsed and expanded, with the bytes of every file it was made
// from: it stands for the scene while each of them still reads the same.
struct ExpandedFile {
  std::string text;
  json doc;
  std::unique_ptr<SceneExpander> expander;  // holds the prefabs the tree points into
  ExpandedScene scene;
};

}  // namespace

// After open returns, the state is reached through a pointer to const, so root, config and
// build_list can be read without a lock. The cache is the part that still changes, and cache_mu
// guards it.
struct Content::State {
  fs::path root;
  json config;
  std::vector<SceneEntry> build_list;

  // Start-up checks every scene and the run loads them again, some many times:
  // reading a large level's bytes to compare them costs far less than parsing
  // and expanding it again.
  mutable std::mutex cache_mu;
  // Entries are shared pointers so that a build can go on using one that another thread has just
  // replaced in the map.
  mutable std::map<std::string, std::shared_ptr<const ExpandedFile>> cache;  // by scene file
};

namespace {

std::string place(const std::string& file, const std::string& json_path, const std::string& message) {
  return json_path.empty() ? file + ": " + message : file + ": " + json_path + ": " + message;
}

// A scene file named by the build list must stay inside the content root.
bool safe_relative_path(const std::string& p) {
  if (p.empty() || p.find('\\') != std::string::npos || p.find('\0') != std::string::npos) return false;
  fs::path path(p);
  if (path.is_absolute()) return false;
  // The test looks at the text of the path alone: "scenes/../scenes/A.json" is refused although it
  // would end up inside the root.
  for (auto& part : path)
    if (part == "..") return false;
  return true;
}

std::vector<SceneEntry> read_build_list(const fs::path& root) {
  fs::path path = root / "scenes" / "build_list.json";
  const std::string file = path.string();
  json doc = read_json_file(path, file);
  const std::string expected = "[{\"name\": \"Consent\", \"file\": \"scenes/Consent.json\"}, ...]";
  if (!doc.is_array() || doc.empty())
    throw LoadError(file, "", "expected a non-empty build list " + expected + ", found " + short_dump(doc));
  std::vector<SceneEntry> out;
  std::set<std::string> names;
  for (std::size_t i = 0; i < doc.size(); ++i) {
    const json& e = doc[i];
    // Errors point at the entry or its key: an unknown key "File" in the second entry is reported
    // at /1/File.
    std::string ptr = pointer_append("", i);
    if (!e.is_object()) throw LoadError(file, ptr, "expected {\"name\": ..., \"file\": ...}, found " + short_dump(e));
    for (auto& [k, v] : e.items()) {
      if (k != "name" && k != "file")
        throw LoadError(file, pointer_append(ptr, k), "unknown key \"" + k + "\"; an entry has name and file");
    }
    // The contains test has to come first: on a const json, operator[] with a missing key is
    // undefined behaviour. The type test likewise guards get_ref, which throws nlohmann's own
    // exception on a mismatch instead of a LoadError.
    if (!e.contains("name") || !e["name"].is_string() || e["name"].get_ref<const std::string&>().empty())
      throw LoadError(file, pointer_append(ptr, "name"), "expected \"name\": the scene's name, a non-empty string");
    if (!e.contains("file") || !e["file"].is_string())
      throw LoadError(file, pointer_append(ptr, "file"),
                      "expected \"file\": the scene file's path under the content root");
    SceneEntry entry{e["name"].get<std::string>(), e["file"].get<std::string>()};
    if (!names.insert(entry.name).second)
      throw LoadError(file, pointer_append(ptr, "name"),
                      "a second scene named \"" + entry.name + "\"; expected unique names");
    std::error_code ec;
    // The form of the path is checked before the disk is asked about it, so a path that leads out
    // of the root gets this message and is not looked up.
    if (!safe_relative_path(entry.file))
      throw LoadError(file, pointer_append(ptr, "file"),
                      "expected a relative path inside the content root, found \"" + entry.file + "\"");
    if (!fs::is_regular_file(root / entry.file, ec))
      throw LoadError(file, pointer_append(ptr, "file"), "no scene file " + (root / entry.file).string());
    out.push_back(std::move(entry));
  }
  return out;
}

std::mutex g_content_mu;
std::shared_ptr<const Content> g_content;

}  // namespace

// The base class is initialised first, so place() reads the three strings before the members move
// them away.
LoadError::LoadError(std::string f, std::string p, std::string m)
    : std::runtime_error(place(f, p, m)), file(std::move(f)), json_path(std::move(p)), message(std::move(m)) {}

Content Content::open(const fs::path& root) {
  std::error_code ec;
  if (!fs::is_directory(root, ec))
    throw LoadError(root.string(), "", "expected a content directory (config.json, scenes/, prefabs/)");
  auto s = std::make_shared<State>();
  s->root = root;
  fs::path config = root / "config.json";
  s->config = read_json_file(config, config.string());
  // The config is validated before the build list is read, so when both are wrong the config error
  // is the one reported.
  validate_config(s->config, config.string());
  s->build_list = read_build_list(root);
  return Content(std::move(s));
}

const fs::path& Content::root() const { return s_->root; }
const json& Content::config() const { return s_->config; }
const std::vector<SceneEntry>& Content::build_list() const { return s_->build_list; }

namespace {

// Compares the prefabs an expansion used with their files, byte for byte; the scene's own text is
// compared by build. A prefab that cannot be read counts as changed, which makes build expand
// again and meet the error there.
bool unchanged(const ExpandedFile& e) {
  for (const auto& p : e.expander->prefab_files()) {
    try {
      if (read_data_file(p.path, p.path.string()) != *p.text) return false;
    } catch (const LoadError&) {
      return false;  // read again to report it
    }
  }
  return true;
}

}  // namespace

void Content::build(Engine& engine, const SceneEntry& scene) const {
  fs::path path = s_->root / scene.file;
  std::string file = path.string();
  std::string text = read_data_file(path, file);
  std::shared_ptr<const ExpandedFile> hit;
  {
    // The lock covers the lookup only. The shared pointer keeps the entry alive afterwards, so
    // comparing, expanding and building do not hold up other threads.
    std::lock_guard lock(s_->cache_mu);
    if (auto it = s_->cache.find(file); it != s_->cache.end()) hit = it->second;
  }
  // The tests run from cheap to costly: the prefab files are read only when the scene's own text
  // is the same.
  if (!hit || hit->text != text || !unchanged(*hit)) {
    auto fresh = std::make_shared<ExpandedFile>();
    fresh->doc = read_json_text(text, file);
    // Parsing needs the text, so it is moved into the entry only after that.
    fresh->text = std::move(text);
    fresh->expander = std::make_unique<SceneExpander>(s_->root / "prefabs");
    // Not held during the expansion. Two threads that miss on the same file may both expand it;
    // the later one replaces the entry, and each builds from its own result.
    std::unique_lock lock(s_->cache_mu);
    s_->cache.erase(file);  // a file that no longer expands keeps nothing stale
    lock.unlock();
    fresh->scene = fresh->expander->expand_scene(fresh->doc, file);
    hit = std::move(fresh);
    lock.lock();
    s_->cache[file] = hit;
  }
  build_objects(engine, hit->scene);
}

void Content::build_json(Engine& engine, const json& scene, const std::string& file) const {
  // The expander must live until build_objects returns, because the expanded tree points into the
  // prefabs it holds. Nothing is cached on this path.
  SceneExpander expander(s_->root / "prefabs");
  build_objects(engine, expander.expand_scene(scene, file));
}

SceneBuilder Content::builder() const {
  // The functor captures the state, not this object, so it may outlive the Content it came from,
  // and its builds use the same cache.
  return [s = s_](Engine& engine, const SceneEntry& scene) { Content(s).build(engine, scene); };
}

void Content::check_all_scenes() const {
  // One after another like a run loads them, so objects kept across loads are
  // there for the later scenes to refer to; the rest is marked destroyed,
  // which hides it from references (a validation engine never flushes).
  EngineSettings settings;
  settings.validation_only = true;
  Engine scratch(settings);
  for (const SceneEntry& scene : s_->build_list) {
    for (auto& r : scratch.roots())
      if (!r->keep_across_loads) r->destroy();
    // This goes through the cache, so the run's first load of a checked scene finds it expanded as
    // long as its files have not changed.
    build(scratch, scene);
  }
}

std::vector<std::pair<fs::path, std::string_view>> Content::files_read() const {
  std::vector<std::pair<fs::path, std::string_view>> out;
  std::lock_guard lock(s_->cache_mu);
  for (const auto& [file, hit] : s_->cache) {
    // The views point into the cached entries, so they last only while those entries do; the lock
    // protects the walk over the map, not later use of the views.
    out.emplace_back(file, hit->text);
    for (const auto& p : hit->expander->prefab_files()) out.emplace_back(p.path, *p.text);
  }
  return out;
}

void set_content(std::shared_ptr<const Content> c) {
  std::lock_guard lock(g_content_mu);
  g_content = std::move(c);
}

const Content* current_content() {
  std::lock_guard lock(g_content_mu);
  // The lock covers fetching the pointer, not using it: it is good only while g_content or another
  // owner still holds that content.
  return g_content.get();
}

std::shared_ptr<const Content> current_content_shared() {
  std::lock_guard lock(g_content_mu);
  return g_content;
}

fs::path default_content_root() {
  // A value that is set but empty counts as unset. One that is not empty is returned without a
  // look at the disk, so a wrong path shows up when the content is opened.
  if (const char* env = std::getenv("NITROLANE_CONTENT"); env && *env) return env;
  std::error_code ec;
  const fs::path bin = fs::read_symlink("/proc/self/exe", ec).parent_path();
  // Normalising works on the text alone: /opt/app/bin/../share/nitrolane becomes
  // /opt/app/share/nitrolane, which reads better in error messages.
  const fs::path installed = (bin / ".." / "share" / "nitrolane").lexically_normal();
  for (const fs::path& root : {installed, bin / "data", (bin / ".." / "data").lexically_normal()})
    if (fs::is_regular_file(root / "scenes" / "build_list.json", ec)) return root;
  return installed;
}

}  // namespace nl
