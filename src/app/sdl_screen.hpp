#pragma once
// The window as something to play on from inside the program: each event is
// pushed into SDL's event queue, as the mouse, the keyboard or a gamepad
// would put it there, and the window's input takes it at the next frame.
#include <SDL.h>

#include "platform/render/screen.hpp"

namespace nl::app {

class SdlScreen final : public Screen {
 public:
  explicit SdlScreen(SDL_Window* window) : window_(window) {}

  glm::vec2 size() const override;
  void resize(glm::vec2 size) override;
  void pointer_down(glm::vec2 p) override { button(p, true); }
  void pointer_up(glm::vec2 p) override { button(p, false); }
  void pointer_move(glm::vec2 p) override;
  void wheel(glm::vec2 p, float notches) override;
  void key(Key k, bool down) override;
  bool screenshot(const std::string& file, std::string& why) override;

 private:
  void button(glm::vec2 p, bool down);
  SDL_Window* window_;
  bool held_ = false;
};

}  // namespace nl::app
