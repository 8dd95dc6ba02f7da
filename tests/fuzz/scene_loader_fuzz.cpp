// Feeds arbitrary bytes to the scene loader: read, prefab expansion, build
// into a validation-only engine, then printing every field back. A LoadError
// is the expected answer to bad input; anything else escaping, a crash, a
// sanitizer report or a hang is a bug.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/engine.hpp"
#include "platform/scene_data/json_quick_parse.hpp"
#include "platform/scene_data/json_reader.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/scene_data/object_fields.hpp"
#include "platform/scene_data/reflect.hpp"

namespace {

void print_everything(nl::Engine& e) {
  e.for_each_object([](nl::SceneObject& o) {
    for (auto& name : nl::object_field_names()) (void)nl::get_object_field(o, name).dump();
    for (auto& c : o.components()) {
      const nl::TypeDesc* t = nl::type_of(*c);
      if (!t) continue;
      for (auto& name : t->field_names()) (void)t->field(name)->get(*c).dump();
    }
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const nl::Content content = nl::Content::open(NL_FUZZ_CONTENT);
  std::string_view text(reinterpret_cast<const char*>(data), size);

  // The quick reader must read what nlohmann reads, number kinds and all, or decline.
  nlohmann::json quick;
  if (nl::quick_parse_json(text, quick, nl::kMaxJsonDepth)) {
    nlohmann::json full = nlohmann::json::parse(text);  // throws, and so fails, on what it refuses
    if (quick.dump() != full.dump() || quick != full) __builtin_trap();
  }

  try {
    nlohmann::json doc = nl::read_json_text(text, "fuzz/scene.json");
    nl::EngineSettings settings;
    settings.validation_only = true;
    nl::Engine engine(settings);
    try {
      content.build_json(engine, doc, "fuzz/scene.json");
      print_everything(engine);
    } catch (const nl::LoadError&) {
    }
  } catch (const nl::LoadError&) {
  }
  return 0;
}
