// Sprites are small JSON descriptions under "Sprites/" (kind "ring", "disc", "badge" or "icon": a symbol such as
// "chevron-left" or "car" in the fill colour); this turns one into an RGBA image. Also the soft disc used for particles and blob shadows. Pure CPU work.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/math/Vector.h"

namespace gd::gl {

class Font;

struct RgbaImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // row 0 at the top, 4 bytes a pixel, straight alpha

  Color At(int x, int y) const;
};

// False with `error` naming the field for a malformed description; `font` prints a badge's name (may be null).
bool RasterizeSprite(const nlohmann::json& description, const Font* font, RgbaImage& out, std::string& error);

// A white disc whose alpha falls off smoothly to the rim.
RgbaImage SoftDisc(int size);

// "#rrggbb" or "#rrggbbaa"; false for anything else.
bool ParseHexColor(const std::string& text, Color& out);

}  // namespace gd::gl
