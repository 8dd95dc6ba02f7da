#pragma once
// The cars' shapes, built once in code and sized by their objects'
// transforms like the other primitives (a 1 m box around the origin):
//   "car_body"     a body with rounded edges, a sloping bonnet and a short tail
//   "car_cabin"    the greenhouse on top of it, narrowing to the roof, with a
//                  raked windscreen and rear window
//   "car_windows"  the cabin's glass (a child of the cabin, same transform):
//                  four panes, the corners left as pillars
//   "wheel_hub"    five spokes and a hub on both faces of a "wheel"
// Low-poly on purpose: a few hundred triangles a car, drawn many times.
#include <optional>
#include <string_view>

#include "platform/render/primitive_mesh.hpp"

namespace nl {

/// The shape by its scene name; nothing for a name that is not a car part.
std::optional<MeshData> vehicle_mesh(std::string_view name);

}  // namespace nl
