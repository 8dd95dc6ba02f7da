#pragma once
// The short camera zoom of a boost: the field of view of the camera on the
// gameplay controller's driveCamera widens while boosting and narrows after.
// The routines add to whatever the camera holds, so several may run at once.
#include "platform/engine/handle.hpp"
#include "platform/engine/routine.hpp"

namespace nl {
class VehicleController;
}

namespace nitro {

/// Degrees of field of view per second of frame time, for each of kZoomFrames frames.
inline constexpr float kZoomRate = 5;
inline constexpr int kZoomFrames = 8;

/// Ends at once unless `v` is boosting; otherwise, after a frame, widens the
/// view on each of the next eight frames.
nl::Routine widen_camera(nl::Ref<nl::VehicleController> v);
/// After a frame, narrows the view on each of the next eight frames.
nl::Routine narrow_camera();

}  // namespace nitro
