#pragma once
// A level's own data and set-up: which scenery variant shows, where the
// player and the opponent start, how strong the opponent is, and the camera
// and view distance for the device.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/routine.hpp"

class LevelViewModel_Handler : public nl::Behaviour {
 public:
  std::string objectiveText;
  std::vector<std::string> secObjective;
  /// The level opens with a cut scene and its objective instead of the 3-2-1 countdown.
  bool containsCutScene = false;
  /// The camera rig: carries the vehicle camera; child 0 of its child 0 carries the rendering camera.
  nl::Ref<nl::SceneObject> driveCam;
  nl::Ref<nl::SceneObject> spawnPos;
  nl::Ref<nl::SceneObject> spawnPos_opponent;
  nl::Ref<nl::SceneObject> opponentPlayer;
  nl::Ref<nl::SceneObject> opponentPlayer_health;
  nl::Ref<nl::SceneObject> path;
  /// Scenery variants: 0 forest, 1 desert, 2 snow.
  std::vector<nl::Ref<nl::SceneObject>> trees;

  /// Devices with more memory than this (MB) get damage and the long view.
  static constexpr int kHighEndMemoryMb = 3100;
  static constexpr float kFarClipHighEnd = 500;
  static constexpr float kFarClipLowEnd = 400;

  void on_create() override;  // scenery variant
  void on_start() override;   // BusActive

  /// Places the player, the opponent and the camera and tunes the opponent.
  void BusActive();
  /// Waits 4 s of game time, then opens the primary objective. It touches
  /// nothing of this level after its wait, so it may run on another component.
  nl::Routine cutSceneInitilized();
};
