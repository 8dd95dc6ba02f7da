#pragma once
// Flat 2D drawing in screen pixels (origin top left, y down): coloured and
// textured rects, triangles and text. The UI pass and the ads pass share it.
//
// What is drawn between begin() and end() is gathered and sent at end() in
// one buffer, with one draw per run of the same program, picture and clip:
// a piece may join an earlier run of its kind when nothing drawn since then
// overlaps it, so the picture is the same as drawn in order.
#include <epoxy/gl.h>

#include <array>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/render/gl_font.hpp"
#include "platform/render/gl_program.hpp"
#include "platform/render/picture_cover.hpp"
#include "platform/render/ui_layout.hpp"
#include "platform/scene_data/color.hpp"

namespace nl::gl {

class Painter {
 public:
  Painter();
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  /// Starts gathering for the screen of `size` pixels; end() draws it all.
  void begin(glm::vec2 size);
  void end();

  void rect(const UiRect& r, Color c) { quad(r, {0, 0}, {1, 1}, c, 0, kPlain); }
  /// `tex` 0 draws plain colour. Only the parts of the picture that are not
  /// fully clear are drawn (the same pixels, fewer of them to blend).
  void picture(const UiRect& r, glm::vec2 uv0, glm::vec2 uv1, Color c, GLuint tex);
  /// `text` centred in `r` at `px` pixels; nothing without a font.
  void text(const Font* font, std::string_view text, float px, const UiRect& r, Color c);
  /// Draws only inside `r` from now on (the whole screen: no clip).
  void clip(const UiRect& r);
  /// A frame of `width` pixels just inside `r`.
  void outline(const UiRect& r, float width, Color c);

  /// A rounded rect with a vertical shade and a soft drop shadow, or (with
  /// `ring` > 0) only its outline: the look of every panel and button.
  struct Shape {
    UiRect rect;
    Color color;
    float radius = 0;
    /// The top is lighter and the bottom darker by this share of the colour.
    float shade = 0;
    /// Width of the shadow's soft edge in pixels (0: none), where it falls and how dark it is.
    float shadow = 0;
    glm::vec2 shadow_offset{0, 0};
    float shadow_alpha = 0.35f;
    /// Outline width in pixels; 0 fills.
    float ring = 0;
  };
  void shape(const Shape& s);

  static constexpr int kPlain = 0, kPicture = 1, kGlyphs = 2;
  void quad(const UiRect& r, glm::vec2 uv0, glm::vec2 uv1, Color c, GLuint tex, int mode);
  void triangles(const std::vector<UiVertex>& v, Color c, GLuint tex, int mode);

 private:
  /// One corner as every program reads it; a shape's parameters ride along.
  struct Vertex {
    glm::vec2 pos;
    glm::vec2 uv;
    glm::vec4 color;
    glm::vec4 box{0, 0, 0, 0};     // half width, half height, corner radius, shade
    glm::vec4 shadow{0, 0, 0, 0};  // soft edge, offset x, offset y, alpha
    float ring = 0;
  };
  struct Key {
    const Program* program = nullptr;
    GLuint tex = 0, sampler = 0;
    bool clipped = false;
    GLint clip[4] = {0, 0, 0, 0};
    bool operator==(const Key& o) const;
  };
  struct Run {
    Key key;
    std::vector<Vertex> vertices;
    std::vector<UiRect> bounds;  // of each piece in it
  };
  /// Adds `pending_` (the piece's corners) under `key`; `bounds` holds every pixel it can touch.
  void add(const Program& program, GLuint tex, GLuint sampler, const UiRect& bounds);
  void add_triangles(const std::vector<UiVertex>& v, Color c, GLuint tex, GLuint sampler, int mode);
  struct Cover {
    int width = 0, height = 0;
    std::vector<TexelRect> rects;
  };
  /// Read back from the texture once, the first time it is drawn.
  const Cover& cover(GLuint tex);

  std::array<Program, 3> programs_;  // by mode: kPlain, kPicture, kGlyphs
  Program shape_program_;
  glm::vec2 size_{0, 0};
  bool clipping_ = false;
  GLint clip_[4] = {0, 0, 0, 0};
  GLuint vao_ = 0, vbo_ = 0;
  GLuint magnified_ = 0;  // first level only, bilinear, repeating
  std::vector<UiVertex> scratch_;
  std::vector<Vertex> pending_;
  std::vector<Run> runs_;  // runs_[0, used_) are this frame's
  std::size_t used_ = 0;
  std::vector<Vertex> all_;
  std::unordered_map<GLuint, Cover> covers_;
};

}  // namespace nl::gl
