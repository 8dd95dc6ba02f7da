#pragma once
// How the autopilot acts on the game. Without a window it presses buttons by
// name and sets the pedals, at full speed. In the window it has only what a
// player has: the pointer at the centre of a control it sees (after it has
// scrolled the level list to bring a card into view), the keys to drive,
// and the close button of a full-screen ad; every act is an event pushed
// into the window's queue.
#include <memory>

#include "app/autopilot.hpp"

namespace nl {
class Engine;
class Screen;
class SceneObject;
class VehicleController;
}  // namespace nl

namespace nl::app {

class Hands {
 public:
  virtual ~Hands() = default;
  /// Presses the button if a player could now; false if not (not on screen,
  /// covered, being scrolled). The press acts in the next frame.
  virtual bool press(SceneObject& button) = 0;
  /// The pedals and wheel for the next frame.
  virtual void drive(VehicleController& v, const Pedals& p) = 0;
  /// Lets go of the pedals and the wheel.
  virtual void let_go() {}
  /// Before each frame: what a player does in passing (close a full-screen
  /// ad once it can be closed, go on with a drag).
  virtual void tend() {}
  /// Whether the card is where a press reaches it; if not, starts scrolling
  /// its list toward it.
  virtual bool bring_into_view(SceneObject& /*card*/) { return true; }
};

/// Presses by name and sets the vehicle's inputs.
std::unique_ptr<Hands> direct_hands();

/// Only events on `screen`, the UI laid out on its size.
std::unique_ptr<Hands> screen_hands(Engine& engine, Screen& screen);

}  // namespace nl::app
