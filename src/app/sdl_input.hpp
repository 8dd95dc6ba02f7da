#pragma once
// The window's events as the engine's input: keys, the mouse as the
// pointer and its wheel, a gamepad's buttons (B and Back are the back key,
// Start is through the pause binding) and axes, and the close button.
// The test ads come first: a press on one, and anything while a full-screen
// ad covers the screen, never reaches the game (key releases excepted, so
// nothing stays held).
#include <SDL.h>

#include <glm/vec2.hpp>

#include "platform/engine/engine.hpp"
#include "platform/render/screen_input.hpp"

namespace nl::app {

class DesktopWindow;

class SdlInput final : public InputSource {
 public:
  /// `window` gives the screen the ads are laid out on (else the event's window).
  explicit SdlInput(SDL_Window* window = nullptr) : window_(window) {}
  ~SdlInput() override;
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  void poll(Engine& engine, Input& input) override;

  /// One short rumble of the open gamepad; nothing without one.
  void rumble();

  /// The window's own keys and geometry go there first.
  void set_desktop(DesktopWindow* desktop) { desktop_ = desktop; }

 private:
  void update_axes(Input& input) const;
  void on_mouse_button(const SDL_MouseButtonEvent& b, Input& input);
  void on_key(Key k, bool down, Input& input);
  /// Focus lost: keys up, sound off, the game told (a level pauses). Minimised: the game told.
  void on_window_event(const SDL_WindowEvent& w, Input& input);
  void on_wheel(const SDL_MouseWheelEvent& w, Input& input);
  glm::vec2 screen_of(Uint32 window_id) const;
  SDL_Window* window_;
  SDL_GameController* pad_ = nullptr;
  DesktopWindow* desktop_ = nullptr;
  ScreenInput screen_input_;  // the test ads first, then the game
};

}  // namespace nl::app
