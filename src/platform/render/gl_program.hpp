#pragma once
// Shader programs and the vertex buffers the renderer keeps on the GPU.
#include <epoxy/gl.h>

#include <string>

#include <glm/vec3.hpp>

#include "platform/render/primitive_mesh.hpp"

namespace nl::gl {

/// A linked program; throws std::runtime_error with the driver's log when
/// a stage does not compile or the program does not link.
class Program {
 public:
  Program(const char* vertex_src, const char* fragment_src);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  void use() const { glUseProgram(id_); }
  GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }

 private:
  GLuint id_ = 0;
};

/// True when `m` is a closed surface wound counter-clockwise seen from
/// outside (its normals' side): from any eye its far-side triangles lie behind
/// its near side, so culling them changes no pixel.
bool closed_outward(const MeshData& m);

/// Points attributes 0 (position), 1 (normal) and 2 (uv) of the bound vertex
/// array at the bound array buffer, which holds MeshVertex.
void point_mesh_attributes();

/// A square of corners (-1..1, -1..1) as attribute 0, to draw as a
/// triangle strip of four: billboards and patches shaped in their shaders.
struct CornerQuad {
  CornerQuad();
  ~CornerQuad();
  CornerQuad(const CornerQuad&) = delete;
  CornerQuad& operator=(const CornerQuad&) = delete;
  void draw() const;

 private:
  GLuint vao_ = 0, vbo_ = 0;
};

/// A mesh on the GPU: position (0), normal (1) and uv (2) attributes.
class MeshBuffer {
 public:
  explicit MeshBuffer(const MeshData& m);
  ~MeshBuffer();
  MeshBuffer(const MeshBuffer&) = delete;
  MeshBuffer& operator=(const MeshBuffer&) = delete;
  void draw() const;
  /// A sphere around every vertex, in the mesh's own space.
  glm::vec3 centre() const { return centre_; }
  float radius() const { return radius_; }
  bool closed() const { return closed_; }

 private:
  GLuint vao_ = 0, vbo_ = 0, ebo_ = 0;
  GLsizei count_ = 0;
  glm::vec3 centre_{0};
  float radius_ = 0;
  bool closed_ = false;
};

}  // namespace nl::gl
