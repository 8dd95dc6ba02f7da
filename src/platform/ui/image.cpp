// Images and their native size: the sprite's pixel size read from the file's
// header under the content root's images/.
#include <stb_image.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/engine/log.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/statics.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/scene_data/reflect.hpp"
#include "platform/ui/ui.hpp"

namespace nl {
namespace {

namespace fs = std::filesystem;

// A sprite that cannot be sized is reported once per run, not every time a
// screen re-applies it.
std::set<std::string> g_reported;
bool g_reported_no_content = false;
const StaticReset g_reset([] {
  g_reported.clear();
  g_reported_no_content = false;
});

void report_once(const std::string& sprite, const std::string& why) {
  if (g_reported.insert(sprite).second) log::warnf("cannot size image \"{}\": {}", sprite, why);
}

// Sprites name files below images/; an absolute path or ".." would let scene
// data reach any file on the machine.
bool stays_below_images(const fs::path& p) {
  if (p.empty() || p.has_root_path()) return false;
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

}  // namespace

void Image::set_native_size() {
  if (sprite.empty()) return;  // a plain colour has no native size
  RectLayout* rect = get_component<RectLayout>();
  if (!rect) {
    report_once(sprite, "its object \"" + object().path() + "\" has no RectLayout");
    return;
  }
  const Content* content = current_content();
  if (!content) {
    if (!g_reported_no_content) log::warn("cannot size images: no content root is loaded");
    g_reported_no_content = true;
    return;
  }
  const fs::path rel(sprite);
  if (!stays_below_images(rel)) {
    report_once(sprite, "a sprite must be a relative path below images/");
    return;
  }
  const fs::path file = content->root() / "images" / rel;
  int w = 0, h = 0, channels = 0;
  if (!stbi_info(file.c_str(), &w, &h, &channels)) {
    const char* reason = stbi_failure_reason();
    report_once(sprite, file.string() + " is not a readable image (" + (reason ? reason : "unknown") + ")");
    return;
  }
  rect->size = {static_cast<float>(w), static_cast<float>(h)};
}

NL_REGISTER_TYPE(Image) {
  t.field("sprite", &Image::sprite)
      .field("color", &Image::color)
      .field("fill_amount", &Image::fill_amount)
      .op("set_native_size", &Image::set_native_size);
}

}  // namespace nl
