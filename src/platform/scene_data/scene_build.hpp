#pragma once
// Building an expanded scene into the engine, in three passes so that
// references may point forward: create every object (depth first, in file
// order, with its object fields), then add every component, then bind every
// component field. Absolute reference paths start at the top-level objects of
// this load, and only when none of them matches at objects kept from an
// earlier scene; "./" paths start at the root of the prefab instance the value
// was written in.
#include <memory>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/scene_data/scene_expand.hpp"

namespace nl {

/// Builds `scene` into `engine` (inside a build scope). Throws LoadError; the
/// objects of a failed build are deactivated and marked for destruction
/// before any hook could run on them. The scene is only read, so it may be
/// built again.
void build_objects(Engine& engine, const ExpandedScene& scene);

}  // namespace nl
