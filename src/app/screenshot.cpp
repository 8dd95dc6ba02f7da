/*
 * Copies the frame out of OpenGL into memory and writes it as a PNG, so the context must be
 * current and the frame not yet presented.
 */
#include "app/screenshot.hpp"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <vector>

namespace nl::app {

bool write_screenshot(const std::filesystem::path& file, int width, int height, std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "the window has no size";
    return false;
  }
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  // Rows without padding, since the PNG writer is told each one is exactly width * 4 bytes long.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  if (glGetError() != GL_NO_ERROR) {
    error = "reading the frame back failed";
    return false;
  }
  // GL's first row is the bottom one.
  stbi_flip_vertically_on_write(1);
  if (!stbi_write_png(file.c_str(), width, height, 4, pixels.data(), width * 4)) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

}  // namespace nl::app
