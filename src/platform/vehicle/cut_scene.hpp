#pragma once
// A cut scene: flies a camera rig through a row of shots, then hands the
// level back. The shots are the component's object's children, in order; each
// child's world pose is where the rig stands and which way it looks. The rig
// glides from shot to shot over `duration` seconds of game time (so pausing
// the game pauses the film). While it plays, the rig's vehicle camera is
// switched off so it does not pull the rig back to the car; afterwards it
// takes over again from where the film left the rig.
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/scene_data/action.hpp"

namespace nl {

class CutScene : public Component {
 public:
  /// The rig flown (its VehicleCamera, if any, is paused while the film runs).
  Ref<SceneObject> camera;
  /// Length of the whole film, seconds of game time.
  float duration = 4;
  /// Start by itself before its first frame; otherwise it waits for Play.
  bool play_on_start = true;
  /// Shown when the film ends (for example the button that starts the engine).
  std::vector<Ref<SceneObject>> show_at_end;
  /// Run, in order, when the film ends, after show_at_end.
  std::vector<Action> on_end;

  /// True while the film runs.
  bool playing = false;
  /// True once it has ended; it plays once per scene.
  bool finished = false;

  void on_start() override;
  void on_disable() override;
  /// Starts the film; does nothing while it plays or after it has ended.
  void Play();
  /// Ends the film now: the rig keeps the pose it has and the end runs.
  void Finish();

 private:
  Routine film();
  void place_rig(float t);
  void end_film();
  void resume_camera();
  Ref<Component> paused_camera_;
  RoutineId film_;
};

}  // namespace nl
