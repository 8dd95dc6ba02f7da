#pragma once
// The screen-space pass: every canvas's images (colour, sprite, horizontal
// fill), sliders, labels and the buttons' pointed-at and pressed looks, over
// the 3D scene, in the theme of ui_theme.hpp.
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/render/gl_font.hpp"
#include "platform/render/gl_painter.hpp"
#include "platform/render/gl_textures.hpp"

namespace nl {
class Engine;
class SceneObject;
}

namespace nl::gl {

class UiPass {
 public:
  explicit UiPass(Painter& painter) : painter_(painter) {}

  /// Draws the UI into a `size` pixel framebuffer. `pointer` is the pointer
  /// in the same pixels (for highlights); `focus` gets a ring (nullptr: none);
  /// `overlay` is drawn top left when set.
  void draw(Engine& engine, glm::vec2 size, glm::vec2 pointer, const SceneObject* focus, TextureCache& textures,
            const Font* font, const std::string& overlay);

 private:
  Painter& painter_;
  std::vector<const SceneObject*> backdrops_;
};

}  // namespace nl::gl
