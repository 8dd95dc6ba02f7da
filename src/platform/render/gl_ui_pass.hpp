#pragma once
// The screen-space pass: every canvas's images (colour, sprite, horizontal
// fill), sliders, labels and button highlights, over the 3D scene.
#include <string>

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
};

}  // namespace nl::gl
