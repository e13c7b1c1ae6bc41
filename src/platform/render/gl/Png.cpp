/*
 * Checks an RGBA buffer against its stated size and writes it as a PNG.
 */
#include "platform/render/gl/Png.h"

#include "stb_image_write.h"

namespace gd::gl {

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error) {
  // The encoder gets only a pointer and trusts the dimensions, so the buffer must match exactly: 2
  // x 2 pixels need 16 bytes.
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    error = path + ": no image to write (" + std::to_string(width) + " x " + std::to_string(height) + ")";
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    error = path + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace gd::gl
