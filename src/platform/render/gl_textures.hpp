#pragma once
// Pictures under the content root's images/, loaded once and kept on the GPU.
#include <epoxy/gl.h>

#include <map>
#include <string>

namespace nl::gl {

struct Texture {
  GLuint id = 0;  // 0: the picture could not be loaded
  int width = 0, height = 0;
  bool opaque = false;  // every pixel fully opaque: what lies behind never shows through
};

class TextureCache {
 public:
  TextureCache() = default;
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  /// The picture at `rel` below images/. A missing or unreadable picture, or
  /// a path leaving images/, is reported once and draws as plain colour.
  const Texture& get(const std::string& rel);

 private:
  std::map<std::string, Texture> cache_;
};

}  // namespace nl::gl
