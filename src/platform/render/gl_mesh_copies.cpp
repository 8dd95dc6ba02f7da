/*
 * Keeps a shape's geometry in buffers that several vertex arrays can share, and draws many copies
 * of it with one instanced call. ShapeBuffers uploads the mesh once; each MeshCopies ties those
 * buffers to an instance buffer of its own in a vertex array. draw() then only has to refill the
 * instance buffer.
 */
#include "platform/render/gl_mesh_copies.hpp"

#include <cstddef>

#include <glm/matrix.hpp>

#include "platform/render/gl_program.hpp"

namespace nl::gl {

// The inverse transpose keeps normals square to their faces under uneven scaling: doubling x
// halves a normal's x. The model's 3x3 part must be invertible, so no axis may be scaled to zero.
Instance instance_of(const glm::mat4& model) { return {model, glm::transpose(glm::inverse(glm::mat3(model)))}; }

void point_instance_attributes() {
  const auto stride = static_cast<GLsizei>(sizeof(Instance));
  auto per_instance = [&](GLuint loc, GLint size, std::size_t offset) {
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    glVertexAttribDivisor(loc, 1);
  };
  // A matrix attribute takes one location per column. Column 2 of the model sits at location 5, 32
  // bytes in; the normal matrix follows from location 7.
  for (GLuint col = 0; col < 4; ++col) per_instance(3 + col, 4, offsetof(Instance, model) + col * sizeof(glm::vec4));
  for (GLuint col = 0; col < 3; ++col)
    per_instance(7 + col, 3, offsetof(Instance, normal_matrix) + col * sizeof(glm::vec3));
}

ShapeBuffers::ShapeBuffers(const MeshData& m) : count(static_cast<GLsizei>(m.indices.size())) {
  glGenBuffers(1, &vbo);
  glGenBuffers(1, &ebo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(MeshVertex)), m.vertices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  // Not the element binding: that belongs to whichever vertex array is bound.
  glBindBuffer(GL_COPY_WRITE_BUFFER, ebo);
  glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(unsigned)), m.indices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

ShapeBuffers::~ShapeBuffers() {
  glDeleteBuffers(1, &ebo);
  glDeleteBuffers(1, &vbo);
}

MeshCopies::MeshCopies(const ShapeBuffers& shape) : count_(shape.count) {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &instances_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, shape.vbo);
  point_mesh_attributes();
  // The element binding is stored in the vertex array, so vao_ must be bound here. Attribute
  // pointers likewise capture the array buffer bound when they are set, hence shape.vbo before the
  // mesh's and instances_ before the copies'.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, shape.ebo);
  glBindBuffer(GL_ARRAY_BUFFER, instances_);
  point_instance_attributes();
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

MeshCopies::~MeshCopies() {
  glDeleteBuffers(1, &instances_);
  glDeleteVertexArrays(1, &vao_);
}

void MeshCopies::draw(const std::vector<Instance>& copies) const {
  if (copies.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, instances_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(copies.size() * sizeof(Instance)), copies.data(),
               GL_STREAM_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindVertexArray(vao_);
  glDrawElementsInstanced(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(copies.size()));
}

}  // namespace nl::gl
