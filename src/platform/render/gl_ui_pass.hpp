#pragma once
// The screen-space pass: every canvas's images (colour, sprite, horizontal
// fill), sliders, labels and button highlights, over the 3D scene.
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/render/gl_font.hpp"
#include "platform/render/gl_program.hpp"
#include "platform/render/gl_textures.hpp"
#include "platform/render/ui_layout.hpp"
#include "platform/scene_data/color.hpp"

namespace nl {
class Engine;
}

namespace nl::gl {

class UiPass {
 public:
  UiPass();
  ~UiPass();
  UiPass(const UiPass&) = delete;
  UiPass& operator=(const UiPass&) = delete;

  /// Draws the UI into a `size` pixel framebuffer. `pointer` is the pointer
  /// in the same pixels (for highlights); `overlay` is drawn top left when set.
  void draw(Engine& engine, glm::vec2 size, glm::vec2 pointer, TextureCache& textures, const Font* font,
            const std::string& overlay);

 private:
  void quad(const UiRect& r, glm::vec2 uv0, glm::vec2 uv1, Color c, GLuint tex, int mode);
  void triangles(const std::vector<UiVertex>& v, Color c, GLuint tex, int mode);

  Program program_;
  GLuint vao_ = 0, vbo_ = 0;
  glm::vec2 screen_{1, 1};
};

}  // namespace nl::gl
