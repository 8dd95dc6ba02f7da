#pragma once
// The window's events as the engine's input: keys, the mouse as the
// pointer, a gamepad's back button and driving axes, and the close button.
#include <SDL.h>

#include "platform/engine/engine.hpp"

namespace nl::app {

class SdlInput final : public InputSource {
 public:
  SdlInput() = default;
  ~SdlInput() override;
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  void poll(Engine& engine, Input& input) override;

 private:
  void update_axes(Input& input) const;
  SDL_GameController* pad_ = nullptr;
};

}  // namespace nl::app
