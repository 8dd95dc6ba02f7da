#pragma once
// The UI font: DejaVu Sans baked once into a glyph atlas, laid out centred
// in a label's rect at any size.
#include <epoxy/gl.h>

#include <memory>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/render/ui_layout.hpp"

namespace nl::gl {

/// One corner of a textured UI triangle, in screen pixels.
struct UiVertex {
  glm::vec2 pos;
  glm::vec2 uv;
};

class Font {
 public:
  /// The content root's fonts/DejaVuSans.ttf, else the system's copy;
  /// nullptr (reported) when neither can be read. Without `upload` no GL
  /// texture is made (no context needed): it can only measure.
  static std::unique_ptr<Font> load_default(bool upload = true);
  /// Height in pixels of one line at `px`.
  float line_height(float px) const;
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  /// Triangles for `text` (UTF-8, lines split at '\n') at `px` pixels,
  /// centred in `rect` on both axes.
  void layout(std::string_view text, float px, const UiRect& rect, std::vector<UiVertex>& out) const;
  /// Width in pixels of the widest line at `px`.
  float measure(std::string_view text, float px) const;
  GLuint texture() const { return tex_; }

 private:
  Font() = default;
  struct Glyphs;
  std::unique_ptr<Glyphs> glyphs_;
  GLuint tex_ = 0;
};

}  // namespace nl::gl
