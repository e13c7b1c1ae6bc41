// The backend's GLSL ES 3.00 programs (the same text runs on WebGL 2).
#pragma once

namespace gd::gl::shaders {

// Lit primitives. Per-instance attributes carry the model matrix (locations 2-5), the normal matrix (6-8), the
// colour (9) and the emission (10), so repeated meshes draw in one instanced call; without instancing the same
// attributes are set as constants per draw.
extern const char* const kLitVertex;
extern const char* const kLitFragment;

// Unlit, textured, vertex-coloured triangles: sprites, particles, lines, blob shadows, world labels and the UI.
// u_coverage = 1 reads the texture's red channel as alpha (the font atlas).
extern const char* const kUnlitVertex;
extern const char* const kUnlitFragment;

// Draws a texture over the whole target (the scaled scene image onto the window).
extern const char* const kBlitVertex;
extern const char* const kBlitFragment;

}  // namespace gd::gl::shaders
