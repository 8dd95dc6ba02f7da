#pragma once
// The simulated ad network on screen, over the UI: test banners at their
// anchor and size, a full-screen interstitial with its close button, the
// rewarded video with its countdown (its close button once it has ended).
#include <glm/vec2.hpp>

#include "platform/render/gl_font.hpp"
#include "platform/render/gl_painter.hpp"

namespace nl::gl {

class AdsPass {
 public:
  explicit AdsPass(Painter& painter) : painter_(painter) {}
  /// Draws what the network shows now into a `size` pixel framebuffer.
  void draw(glm::vec2 size, const Font* font);

 private:
  Painter& painter_;
};

}  // namespace nl::gl
