#pragma once
// A copy of an object with its children and components, field by field
// through the type tables. References into the copied subtree point at the
// copy; others keep their target. The copy is built inactive under `parent`.
#include "platform/engine/object.hpp"

namespace nl {
class Engine;
}

/// Returns the copy's root (inactive); nullptr when the template is gone.
nl::SceneObject* copy_object_inactive(nl::Engine& engine, const nl::SceneObject& original, nl::SceneObject* parent);
