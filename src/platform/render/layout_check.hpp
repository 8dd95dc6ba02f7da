#pragma once
// What a player could not do with the screen as laid out now: a control they
// cannot reach (outside the window, of no size, or covered by something drawn
// over it) or a label whose text does not fit its rect at its font size.
// Controls are buttons, sliders and scroll views; what a scroll view has
// scrolled out of sight is reachable by scrolling and not counted. While a
// full-screen ad covers the screen only the ad's close button is checked.
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace nl {

class Engine;
namespace gl {
class Font;
}

/// One line per fault, naming the object and what is wrong; none: all is well.
/// Without a font, texts are not measured.
std::vector<std::string> layout_faults(const Engine& engine, glm::vec2 screen, const gl::Font* font);

}  // namespace nl
