#include "platform/render/gl/Shaders.h"

namespace gd::gl::shaders {

// The model matrix arrives as four columns. Normals use a separate matrix, since uneven scale
// would tilt them off the surface; the fragment stage normalizes them again after interpolation.
const char* const kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 i_model0;
layout(location = 3) in vec4 i_model1;
layout(location = 4) in vec4 i_model2;
layout(location = 5) in vec4 i_model3;
layout(location = 6) in vec3 i_normal0;
layout(location = 7) in vec3 i_normal1;
layout(location = 8) in vec3 i_normal2;
layout(location = 9) in vec4 i_color;
layout(location = 10) in vec3 i_emission;
uniform mat4 u_viewProj;
out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
out vec3 v_emission;
void main() {
  vec4 world = mat4(i_model0, i_model1, i_model2, i_model3) * vec4(a_position, 1.0);
  v_world = world.xyz;
  v_normal = mat3(i_normal0, i_normal1, i_normal2) * a_normal;
  v_color = i_color;
  v_emission = i_emission;
  gl_Position = u_viewProj * world;
}
)";

// Lambert light from one directional sun plus a flat ambient term, then linear fog by distance. u_toLight is the
// unit vector towards the sun; u_fog the start and end distance (end <= start turns fog off). Flat meshes are lit
// from the side we see. (Comments stay out of the shader texts, which the download carries.)
const char* const kLitFragment = R"(#version 300 es
precision highp float;
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
in vec3 v_emission;
uniform vec3 u_toLight;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform vec3 u_cameraPos;
uniform vec3 u_fogColor;
uniform vec2 u_fog;
out vec4 o_color;
void main() {
  vec3 n = normalize(v_normal);
  if (!gl_FrontFacing) n = -n;
  float diffuse = max(dot(n, u_toLight), 0.0);
  vec3 lit = v_color.rgb * (u_ambient + u_lightColor * diffuse) + v_emission;
  float fog = u_fog.y > u_fog.x ? clamp((distance(v_world, u_cameraPos) - u_fog.x) / (u_fog.y - u_fog.x), 0.0, 1.0) : 0.0;
  o_color = vec4(mix(lit, u_fogColor, fog), v_color.a);
}
)";

const char* const kUnlitVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_mode;
uniform mat4 u_viewProj;
out vec3 v_world;
out vec2 v_uv;
out vec4 v_color;
flat out int v_mode;
void main() {
  v_world = a_position;
  v_uv = a_uv;
  v_color = a_color;
  v_mode = int(a_mode + 0.5);
  gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

// v_mode: the texture's unit in the batch's table (low 3 bits); 8 added: its red channel is a coverage. One draw
// reads up to eight textures; the derivatives are taken before the branch on the unit, so each fetch picks the same
// mipmap level a plain texture() would.
const char* const kUnlitFragment = R"(#version 300 es
precision highp float;
in vec3 v_world;
in vec2 v_uv;
in vec4 v_color;
flat in int v_mode;
uniform sampler2D u_textures[8];
uniform vec3 u_cameraPos;
uniform vec3 u_fogColor;
uniform vec2 u_fog;
out vec4 o_color;
void main() {
  vec2 dx = dFdx(v_uv), dy = dFdy(v_uv);
  int unit = v_mode & 7;
  vec4 t;
  if (unit == 0) t = textureGrad(u_textures[0], v_uv, dx, dy);
  else if (unit == 1) t = textureGrad(u_textures[1], v_uv, dx, dy);
  else if (unit == 2) t = textureGrad(u_textures[2], v_uv, dx, dy);
  else if (unit == 3) t = textureGrad(u_textures[3], v_uv, dx, dy);
  else if (unit == 4) t = textureGrad(u_textures[4], v_uv, dx, dy);
  else if (unit == 5) t = textureGrad(u_textures[5], v_uv, dx, dy);
  else if (unit == 6) t = textureGrad(u_textures[6], v_uv, dx, dy);
  else t = textureGrad(u_textures[7], v_uv, dx, dy);
  if (v_mode >= 8) t = vec4(1.0, 1.0, 1.0, t.r);
  vec4 c = t * v_color;
  float fog = u_fog.y > u_fog.x ? clamp((distance(v_world, u_cameraPos) - u_fog.x) / (u_fog.y - u_fog.x), 0.0, 1.0) : 0.0;
  o_color = vec4(mix(c.rgb, u_fogColor, fog), c.a);
}
)";

// One triangle that covers the screen; no vertex buffer needed.
const char* const kBlitVertex = R"(#version 300 es
out vec2 v_uv;
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
  v_uv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The triangle's corners (-1, -1), (3, -1) and (-1, 3) make v_uv run from 0 to 1 across the
// visible part. Alpha is forced to 1, so whatever the scene left there is dropped.
const char* const kBlitFragment = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = vec4(texture(u_texture, v_uv).rgb, 1.0); }
)";

}  // namespace gd::gl::shaders
