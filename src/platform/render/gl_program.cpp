/*
 * Compiles and links shader programs, uploads meshes and a corner square into vertex arrays, and
 * tests whether a mesh can be drawn without its back faces. Each class creates its GL objects in
 * its constructor and deletes them in its destructor, so the context must be current for both.
 * MeshBuffer takes its bounding sphere and its closed flag from the CPU data before uploading it.
 * The draw methods bind only their vertex array, so the caller selects the program first.
 */
#include "platform/render/gl_program.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <stdexcept>
#include <utility>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace nl::gl {
namespace {

// The length GL reports counts the terminating zero; at least one character is kept for when there
// is no log.
std::string info_log(GLuint id, bool program) {
  GLint len = 0;
  program ? glGetProgramiv(id, GL_INFO_LOG_LENGTH, &len) : glGetShaderiv(id, GL_INFO_LOG_LENGTH, &len);
  std::string s(static_cast<std::size_t>(len > 0 ? len : 1), '\0');
  program ? glGetProgramInfoLog(id, len, nullptr, s.data()) : glGetShaderInfoLog(id, len, nullptr, s.data());
  return s;
}

GLuint compile(GLenum stage, const char* src) {
  GLuint s = glCreateShader(stage);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    std::string log = info_log(s, false);
    glDeleteShader(s);
    throw std::runtime_error("shader does not compile: " + log);
  }
  return s;
}

}  // namespace

bool closed_outward(const MeshData& m) {
  if (m.indices.empty() || m.indices.size() % 3 != 0) return false;
  // Seams repeat a position under several vertices: edges are matched by position.
  auto key = [&](unsigned i) {
    // Positions are rounded to a ten-thousandth of a unit: x at 0.50001 and 0.50002 both give 5000
    // and count as one point.
    const glm::vec3 p = glm::round(m.vertices[i].position * 1e4f);
    return std::array<long, 3>{static_cast<long>(p.x), static_cast<long>(p.y), static_cast<long>(p.z)};
  };
  // An edge is stored with its smaller end first, whichever way it is walked. Two triangles
  // sharing it walk it in opposite directions, 1 - 1 = 0, while a lone triangle leaves three edges
  // unbalanced.
  std::map<std::pair<std::array<long, 3>, std::array<long, 3>>, int> edges;
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    const unsigned i[3] = {m.indices[t], m.indices[t + 1], m.indices[t + 2]};
    for (unsigned k : i)
      if (k >= m.vertices.size()) return false;
    const std::array<long, 3> p[3] = {key(i[0]), key(i[1]), key(i[2])};
    if (p[0] == p[1] || p[1] == p[2] || p[0] == p[2]) continue;  // no area, draws nothing
    const glm::vec3 a = m.vertices[i[0]].position, b = m.vertices[i[1]].position, c = m.vertices[i[2]].position;
    const glm::vec3 n = m.vertices[i[0]].normal + m.vertices[i[1]].normal + m.vertices[i[2]].normal;
    // The winding's normal must lean to the same side as the summed vertex normals; a zero
    // product, as from normals that cancel out, also fails.
    if (glm::dot(glm::cross(b - a, c - a), n) <= 0) return false;
    for (int e = 0; e < 3; ++e) {
      const auto& from = p[e];
      const auto& to = p[(e + 1) % 3];
      // Each edge once each way: +1 forward, -1 back; a closed, consistently wound surface sums to zero.
      if (from < to) ++edges[{from, to}];
      else --edges[{to, from}];
    }
  }
  for (const auto& [edge, balance] : edges)
    if (balance != 0) return false;
  // No edges are left when every triangle was skipped for having no area.
  return !edges.empty();
}

// The destructor does not run when a constructor throws, so each failure path deletes what exists
// so far.
Program::Program(const char* vertex_src, const char* fragment_src) {
  GLuint vs = compile(GL_VERTEX_SHADER, vertex_src);
  GLuint fs = 0;
  try {
    fs = compile(GL_FRAGMENT_SHADER, fragment_src);
  } catch (...) {
    glDeleteShader(vs);
    throw;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // Attached shaders are only marked for deletion here; GL frees them along with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    std::string log = info_log(id_, true);
    glDeleteProgram(id_);
    throw std::runtime_error("shader program does not link: " + log);
  }
}

Program::~Program() { glDeleteProgram(id_); }

void point_mesh_attributes() {
  const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
}

CornerQuad::CornerQuad() {
  // In this order the strip's two triangles, corners 0-1-2 and 2-1-3, both wind counter-clockwise.
  const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

CornerQuad::~CornerQuad() {
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void CornerQuad::draw() const {
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

MeshBuffer::MeshBuffer(const MeshData& m) : count_(static_cast<GLsizei>(m.indices.size())) {
  // The sphere is centred in the bounding box and reaches the farthest vertex: points (0,0,0) and
  // (2,0,0) give centre (1,0,0) and radius 1. An empty mesh keeps both at zero.
  if (!m.vertices.empty()) {
    glm::vec3 lo = m.vertices.front().position, hi = lo;
    for (const auto& v : m.vertices) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
    }
    centre_ = (lo + hi) * 0.5f;
    for (const auto& v : m.vertices) radius_ = std::max(radius_, glm::distance(v.position, centre_));
  }
  closed_ = closed_outward(m);
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ebo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(MeshVertex)), m.vertices.data(),
               GL_STATIC_DRAW);
  // The vertex array records this binding, so it has to be made while vao_ is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(unsigned)),
               m.indices.data(), GL_STATIC_DRAW);
  point_mesh_attributes();
  glBindVertexArray(0);
}

MeshBuffer::~MeshBuffer() {
  glDeleteBuffers(1, &ebo_);
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void MeshBuffer::draw() const {
  glBindVertexArray(vao_);
  glDrawElements(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr);
}

}  // namespace nl::gl
