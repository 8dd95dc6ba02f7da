#pragma once
// The window's particles: the nitro flame, tyre smoke, dust and sparks, and
// the vehicles' lamps, as camera-facing sprites. Drawn only: they follow the
// game's scaled time (slow motion slows them, a frozen or held game's stand
// still), never touch physics or game state, and draw their randomness from
// a generator of their own, so a seeded run plays the same with or without
// a window. How many there may be goes with the quality level.
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/engine/handle.hpp"
#include "platform/scene_data/color.hpp"

namespace nl {

class CarLights;
class Engine;
class FlameJet;
class RoadStripCollider;
class TyreEffects;

struct Sprite {
  glm::vec3 position;
  float size;  // across, metres
  Color color;
};

class ParticleField {
 public:
  /// Moves, ages and emits for this frame of `engine` (once a frame: a
  /// second call in the same frame changes nothing), then lays out the
  /// sprites of the particles and of the lamps, at the poses being drawn.
  void update(Engine& engine);

  /// Smoke and dust, blended over the scene.
  const std::vector<Sprite>& soft() const { return soft_; }
  /// Flame, sparks and lamps, added to it.
  const std::vector<Sprite>& glowing() const { return glowing_; }
  std::size_t live() const { return particles_.size(); }
  /// The middle of the live particles (the origin when there are none).
  glm::vec3 centre() const;

  /// The field the window draws, for the console; null with no window.
  static const ParticleField*& on_screen();

 private:
  struct Particle {
    glm::vec3 position, velocity;
    float age, life, size, end_size;
    Color start, end;
    float drag, gravity;
    bool glows;
  };
  struct Burst;
  /// At most until `room` live (and never past the quality's cap).
  void emit(const Burst& b, glm::vec3 from, glm::vec3 to, float count, std::size_t room = ~std::size_t{0});
  float random01();
  glm::vec3 random_dir();

  std::vector<Particle> particles_;
  std::vector<Sprite> soft_, glowing_;
  std::uint64_t frame_ = ~std::uint64_t{0};
  std::uint64_t seed_ = 0x9e3779b97f4a7c15ull;
  std::size_t cap_ = 0;
  // Every emitter and road in the scene, and those active this frame.
  std::uint64_t structure_ = ~std::uint64_t{0};
  std::vector<Ref<FlameJet>> all_flames_;
  std::vector<Ref<TyreEffects>> all_tyres_;
  std::vector<Ref<CarLights>> all_lights_;
  std::vector<Ref<RoadStripCollider>> all_roads_;
  std::vector<FlameJet*> flames_;
  std::vector<TyreEffects*> tyres_;
  std::vector<CarLights*> lights_;
  std::vector<RoadStripCollider*> roads_now_;
  std::vector<RoadStripCollider*> road_keys_;
  std::vector<std::vector<glm::vec3>> roads_;  // the active roads' centre lines, for dust
  std::vector<float> road_widths_;
};

}  // namespace nl
