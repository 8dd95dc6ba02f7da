/*
 * Drains SDL's event queue at each poll and turns it into engine input. The desktop window sees an
 * event first and can swallow it; keys, left clicks and the wheel then go through the ScreenInput,
 * while pointer moves and focus changes are queued on the Input directly. Keyboard keys and
 * gamepad buttons share one path. Sticks and triggers are not taken from events: they are read
 * once the queue is empty, so they follow a pad opened or closed in the same poll.
 */
#include "app/sdl_input.hpp"

#include "app/desktop_window.hpp"
#include "platform/audio/audio.hpp"

#include <cmath>
#include <optional>
#include <utility>

namespace nl::app {
namespace {

// Works on keycodes, so a letter follows the player's keyboard layout and not the key's position.
// A key with no entry gives nullopt and poll drops its event.
std::optional<Key> map_key(SDL_Keycode k) {
  // Letters and digits a player may bind that have no other use.
  static constexpr Key kLetters[26] = {Key::A, Key::B, Key::C, Key::D, Key::E, Key::F, Key::G, Key::H, Key::I,
                                       Key::J, Key::K, Key::L, Key::M, Key::N, Key::O, Key::P, Key::Q, Key::R,
                                       Key::S, Key::T, Key::U, Key::V, Key::W, Key::X, Key::Y, Key::Z};
  static constexpr Key kDigits[10] = {Key::Num0, Key::Num1, Key::Num2, Key::Num3, Key::Num4,
                                      Key::Num5, Key::Num6, Key::Num7, Key::Num8, Key::Num9};
  // SDL's letter keycodes are consecutive, so the difference is the table index: SDLK_c - SDLK_a
  // is 2, Key::C. Both tables must keep that order.
  if (k >= SDLK_a && k <= SDLK_z) return kLetters[k - SDLK_a];
  if (k >= SDLK_0 && k <= SDLK_9) return kDigits[k - SDLK_0];
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return Key::Back;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return Key::Shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return Key::Ctrl;
    case SDLK_LALT:
    case SDLK_RALT:
      return Key::Alt;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_F3:
      return Key::F3;
    case SDLK_F11:
      return Key::F11;
    default:
      return std::nullopt;
  }
}

std::optional<Key> map_pad_button(Uint8 b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_BACK:
    case SDL_CONTROLLER_BUTTON_B:
      return Key::Back;
    case SDL_CONTROLLER_BUTTON_START:  // the back key too, through the pause binding
      return Key::PadStart;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return Key::ShoulderLeft;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return Key::ShoulderRight;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return Key::PadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return Key::PadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return Key::PadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return Key::PadRight;
    case SDL_CONTROLLER_BUTTON_A:
      return Key::PadA;
    case SDL_CONTROLLER_BUTTON_X:
      return Key::PadX;
    case SDL_CONTROLLER_BUTTON_Y:
      return Key::PadY;
    default:
      return std::nullopt;
  }
}

// One axis as -1..1, exactly 0 inside the dead zone. What is left is not rescaled, so the value
// jumps at the edge: a raw 4000 is 0.122 and gives 0, a raw 5000 is 0.153 and passes as it is.
float axis(SDL_GameController* pad, SDL_GameControllerAxis a) {
  // Sticks rest a little off centre; ignore the first 15 %.
  constexpr float kDeadZone = 0.15f;
  float v = static_cast<float>(SDL_GameControllerGetAxis(pad, a)) / 32767.0f;
  if (std::fabs(v) < kDeadZone) return 0;
  // The raw range reaches -32768, which divides to slightly below -1.
  return std::fmax(-1.0f, std::fmin(1.0f, v));
}

}  // namespace

// The pad must be closed while SDL's controller subsystem is still up, so this object has to go
// before the window's teardown quits it.
SdlInput::~SdlInput() {
  if (pad_) SDL_GameControllerClose(pad_);
}

void SdlInput::rumble() {
  // Unsupported pads answer -1; a rumble is a nicety, so that is fine.
  if (pad_) SDL_GameControllerRumble(pad_, 0xFFFF, 0xC000, 400);
}

// Size in window points, the unit mouse events use, asked again for each event so that a resize
// counts at once. Without any window it is 0 x 0.
glm::vec2 SdlInput::screen_of(Uint32 window_id) const {
  SDL_Window* w = window_ ? window_ : SDL_GetWindowFromID(window_id);
  int ww = 0, wh = 0;
  if (w) SDL_GetWindowSize(w, &ww, &wh);
  return {static_cast<float>(ww), static_cast<float>(wh)};
}

void SdlInput::on_mouse_button(const SDL_MouseButtonEvent& b, Input& input) {
  const glm::vec2 p{static_cast<float>(b.x), static_cast<float>(b.y)};
  if (b.type == SDL_MOUSEBUTTONDOWN)
    screen_input_.down(p, screen_of(b.windowID), input);
  else
    screen_input_.up(p, screen_of(b.windowID), input);
}

void SdlInput::on_wheel(const SDL_MouseWheelEvent& w, Input& input) {
  // A smooth wheel can report 0.25 in preciseY while y is still 0; the whole count serves only
  // when preciseY is zero.
  float notches = w.preciseY != 0 ? w.preciseY : static_cast<float>(w.y);
  // Flipped means the system has reversed the sign; turning it back gives one direction for all
  // wheels.
  if (w.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
  screen_input_.wheel({static_cast<float>(w.mouseX), static_cast<float>(w.mouseY)}, notches, input);
}

void SdlInput::on_key(Key k, bool down, Input& input) { screen_input_.key(k, down, input); }

void SdlInput::on_window_event(const SDL_WindowEvent& w, Input& input) {
  switch (w.event) {
    // A key-up is queued for each Key, held or not, and straight on the Input, not through on_key.
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Keys let go while another window has focus never send their key-up.
      for (int k = 0; k < static_cast<int>(Key::Count); ++k) input.queue_key(static_cast<Key>(k), false);
      AudioListener::set_window_muted(true);
      input.queue_focus_lost();
      break;
    // Only the game is told here; releasing keys and muting belong to the loss of focus.
    case SDL_WINDOWEVENT_MINIMIZED:
      input.queue_focus_lost();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      AudioListener::set_window_muted(false);
      break;
    default:
      break;
  }
}

void SdlInput::update_axes(Input& input) const {
  if (!pad_) return;
  // Released at each poll while an ad covers the screen, so a stick held as it opened does not go
  // on steering behind it.
  if (AdPointer::covering()) {
    input.release_pad_axes();
    return;
  }
  static constexpr std::pair<SDL_GameControllerAxis, PadAxis> kAxes[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, PadAxis::LeftX},
      {SDL_CONTROLLER_AXIS_LEFTY, PadAxis::LeftY},
      {SDL_CONTROLLER_AXIS_RIGHTX, PadAxis::RightX},
      {SDL_CONTROLLER_AXIS_RIGHTY, PadAxis::RightY},
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, PadAxis::TriggerLeft},
      {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, PadAxis::TriggerRight}};
  for (const auto& [from, to] : kAxes) input.set_pad_axis(to, axis(pad_, from));
}

void SdlInput::poll(Engine& engine, Input& input) {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    // An event the desktop window has handled goes no further.
    if (desktop_ && desktop_->handle(ev)) continue;
    switch (ev.type) {
      case SDL_QUIT:
        engine.request_quit();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // Auto-repeat is dropped, so a held key counts as one press.
        if (ev.key.repeat) break;
        if (auto k = map_key(ev.key.keysym.sym)) on_key(*k, ev.type == SDL_KEYDOWN, input);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (ev.button.button == SDL_BUTTON_LEFT) on_mouse_button(ev.button, input);
        break;
      case SDL_MOUSEMOTION:
        input.queue_pointer_move({static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)});
        break;
      case SDL_MOUSEWHEEL:
        on_wheel(ev.wheel, input);
        break;
      case SDL_WINDOWEVENT:
        on_window_event(ev.window, input);
        break;
      case SDL_CONTROLLERDEVICEADDED:
        // `which` is a device index here, but an instance id in the removal event below. One pad
        // is open at a time; others added meanwhile are ignored.
        if (!pad_) pad_ = SDL_GameControllerOpen(ev.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (pad_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)) == ev.cdevice.which) {
          SDL_GameControllerClose(pad_);
          pad_ = nullptr;
          // With no pad, update_axes returns early and would leave the last stick values standing.
          input.release_pad_axes();
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        // The sending pad is not checked, so buttons pushed by SdlScreen work with no gamepad
        // connected.
        if (auto k = map_pad_button(ev.cbutton.button)) on_key(*k, ev.type == SDL_CONTROLLERBUTTONDOWN, input);
        break;
      default:
        break;
    }
  }
  update_axes(input);
}

}  // namespace nl::app
