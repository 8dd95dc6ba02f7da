#pragma once
// Many copies of one shape in one instanced draw. Software GL pays for every
// draw call (state checks, the uniforms copied, the vertex pipeline set up)
// about what a few hundred triangles cost, so shapes that repeat — scenery,
// and the wheels, bodies and cabins of every car on the road — are sent as
// one call per shape and material with their copies' matrices in a buffer.
#include <epoxy/gl.h>

#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include "platform/render/primitive_mesh.hpp"

namespace nl::gl {

/// One copy: its model matrix and the normal matrix that goes with it
/// (attributes 3..6 and 7..9 of the instanced programs).
struct Instance {
  glm::mat4 model;
  glm::mat3 normal_matrix;
};

Instance instance_of(const glm::mat4& model);

/// Points attributes 3..9 of the bound vertex array at the bound array
/// buffer, which holds Instance, one per copy.
void point_instance_attributes();

/// A shape's vertices and triangles on the GPU, for vertex arrays to share.
struct ShapeBuffers {
  explicit ShapeBuffers(const MeshData& m);
  ~ShapeBuffers();
  ShapeBuffers(const ShapeBuffers&) = delete;
  ShapeBuffers& operator=(const ShapeBuffers&) = delete;
  GLuint vbo = 0, ebo = 0;
  GLsizei count = 0;
};

/// A vertex array over a shape with its own buffer of copies.
class MeshCopies {
 public:
  explicit MeshCopies(const ShapeBuffers& shape);
  ~MeshCopies();
  MeshCopies(const MeshCopies&) = delete;
  MeshCopies& operator=(const MeshCopies&) = delete;
  /// Draws every copy with the program in use. The copies go into new
  /// storage each time: those of a frame still being drawn stay as they were.
  void draw(const std::vector<Instance>& copies) const;

 private:
  GLuint vao_ = 0, instances_ = 0;
  GLsizei count_ = 0;
};

}  // namespace nl::gl
