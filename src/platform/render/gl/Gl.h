// The one GL header of the backend: OpenGL ES 3.0 on the desktop (Mesa), WebGL 2 under emscripten.
#pragma once

#include <GLES3/gl3.h>
