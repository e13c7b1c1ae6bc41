// The one translation unit that compiles the stb libraries the backend uses (headers from the system's stb).
#define STB_RECT_PACK_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image_write.h"
#include "stb_rect_pack.h"
#include "stb_truetype.h"
