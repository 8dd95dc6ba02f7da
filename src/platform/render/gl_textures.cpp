/*
 * Turns a picture's relative path into a mipmapped RGBA texture and remembers the outcome under
 * that path. TextureCache::get loads on the first request only, and an empty result is kept too,
 * so a failed picture is not tried again. Loading and destruction both make GL calls, so the
 * context must be current for each.
 */
#include "platform/render/gl_textures.hpp"

#include <stb_image.h>

#include <cstddef>
#include <filesystem>

#include "platform/engine/log.hpp"
#include "platform/scene_data/loader.hpp"

namespace nl::gl {
namespace {

namespace fs = std::filesystem;

// Scene data must not reach files outside images/.
bool stays_below_images(const fs::path& p) {
  if (p.empty() || p.has_root_path()) return false;
  // Any ".." is refused, even one that would stay inside, such as a/../b.png.
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

Texture load(const std::string& rel) {
  const Content* content = current_content();
  if (!content) return {};
  if (!stays_below_images(fs::path(rel))) {
    log::warnf("cannot draw image \"{}\": a picture must be a relative path below images/", rel);
    return {};
  }
  const fs::path file = content->root() / "images" / rel;
  int w = 0, h = 0, n = 0;
  // GL's first row is the bottom one; UI and mesh uvs count from the bottom.
  stbi_set_flip_vertically_on_load(1);
  // The 4 asks for RGBA whatever the file holds, so px has w * h * 4 bytes; n is the file's own
  // channel count.
  unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 4);
  stbi_set_flip_vertically_on_load(0);  // the flag is global: leave it as other readers expect
  if (!px) {
    const char* why = stbi_failure_reason();
    log::warnf("cannot draw image \"{}\": {} ({})", rel, file.string(), why ? why : "unreadable");
    return {};
  }
  Texture t{0, w, h, true};
  const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  // Alpha is the fourth byte of each pixel; the scan stops at the first one below 255.
  for (std::size_t i = 0; i < count && t.opaque; ++i) t.opaque = px[i * 4 + 3] == 255;
  glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  stbi_image_free(px);
  return t;
}

}  // namespace

TextureCache::~TextureCache() {
  for (auto& [name, t] : cache_)
    if (t.id) glDeleteTextures(1, &t.id);
}

const Texture& TextureCache::get(const std::string& rel) {
  auto it = cache_.find(rel);
  // Map nodes stay put, so references handed out earlier survive later insertions.
  if (it == cache_.end()) it = cache_.emplace(rel, load(rel)).first;
  return it->second;
}

}  // namespace nl::gl
