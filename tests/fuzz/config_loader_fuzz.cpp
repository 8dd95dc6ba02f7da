// Feeds arbitrary bytes to the config.json check; a config that passes is then
// opened as a content root and every value in it read back by its dotted key,
// as the game reads them. A LoadError is the expected answer to bad input;
// anything else escaping, a crash, a sanitizer report or a hang is a bug.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene_data/json_reader.hpp"
#include "platform/scene_data/loader.hpp"

namespace fs = std::filesystem;

namespace {

// A content root of its own (the fixture scenes, this input's config.json),
// removed when the run ends.
struct TempRoot {
  fs::path dir;
  TempRoot() {
    std::string d = (fs::temp_directory_path() / "nl-config-fuzz-XXXXXX").string();
    if (!mkdtemp(d.data())) std::abort();
    dir = d;
    fs::copy(fs::path(NL_FUZZ_CONTENT) / "scenes", dir / "scenes", fs::copy_options::recursive);
  }
  ~TempRoot() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

const fs::path& content_root() {
  static const TempRoot root;
  return root.dir;
}

void read_back(const nlohmann::json& v, const std::string& key) {
  if (!key.empty()) {
    (void)nl::config_string(key);
    (void)nl::config_number(key, 0);
    (void)nl::config_bool(key, false);
  }
  const std::string prefix = key.empty() ? key : key + ".";
  if (v.is_object()) {
    for (auto& [k, child] : v.items()) read_back(child, prefix + k);
  } else if (v.is_array()) {
    for (std::size_t i = 0; i < v.size(); ++i) read_back(v[i], prefix + std::to_string(i));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    nl::validate_config(nl::read_json_text(text, "fuzz/config.json"), "fuzz/config.json");
  } catch (const nl::LoadError&) {
    return 0;
  }
  // Passed the check: the game would start with it.
  {
    std::ofstream out(content_root() / "config.json", std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  auto content = std::make_shared<const nl::Content>(nl::Content::open(content_root()));
  nl::set_content(content);
  read_back(content->config(), "");
  nl::set_content(nullptr);
  return 0;
}
