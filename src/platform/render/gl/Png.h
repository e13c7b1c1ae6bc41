// Writes RGBA pixels (row 0 at the top) as a PNG file with stb_image_write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gd::gl {

// False with `error` naming the file when it cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error);

}  // namespace gd::gl
