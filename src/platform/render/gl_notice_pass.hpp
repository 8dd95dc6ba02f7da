#pragma once
// A notice to the player over everything else, along the bottom edge: the
// one thing the game must say that no scene shows (progress not saving).
#include <string_view>

#include <glm/vec2.hpp>

#include "platform/render/gl_font.hpp"
#include "platform/render/gl_painter.hpp"

namespace nl::gl {

/// Draws `text` (nothing when empty) into a `size` pixel framebuffer.
void draw_notice(Painter& painter, glm::vec2 size, const Font* font, std::string_view text);

}  // namespace nl::gl
