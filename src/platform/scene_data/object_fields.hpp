#pragma once
// The object-level fields by name (name, tag, active, keep_across_loads and
// the local transform), shared by the scene loader and the console.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/object.hpp"

namespace nl {

/// "name", "tag", "active", "keep_across_loads", "local_position",
/// "local_rotation" (Euler degrees), "local_scale".
const std::vector<std::string>& object_field_names();
bool is_object_field(std::string_view name);

/// The field's value as scene data writes it. Throws BindError for an unknown name.
nlohmann::json get_object_field(const SceneObject& o, std::string_view name);

/// Sets the field from scene data; throws BindError when the name is unknown
/// or the value does not fit. "active" runs the activation hooks unless a
/// build is open; "keep_across_loads" is for top-level objects only.
void set_object_field(SceneObject& o, std::string_view name, const nlohmann::json& value);

}  // namespace nl
