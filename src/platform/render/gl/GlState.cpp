#include "platform/render/gl/GlState.h"

namespace gd::gl {

void GlState::Reset() {
  _program = _vao = _arrayBuffer = kUnknown;
  ForgetTextures();
  _activeUnit = -1;
  _depthTest = _blend = _cull = _offset = _depthMask = -1;
  _viewport = {-1, -1};
  _clear = {-1, -1, -1};
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthFunc(GL_LEQUAL);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  // Shadows sit on the ground: pulled towards the camera a little where the offset is on, they do not fight it.
  glPolygonOffset(-1, -4);
}

namespace {
// Inlined even where the build optimises for size: the comparison is a loop of these.
[[gnu::always_inline]] inline std::uint64_t Word(const unsigned char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}
}  // namespace

std::size_t StreamBuffer::Upload(GlState& state, const void* data, std::size_t bytes) {
  if (bytes == 0) return 0;
  const auto* in = static_cast<const unsigned char*>(data);
  if (bytes > _capacity) {
    // Room to grow by half again before the next reallocation.
    _capacity = bytes + bytes / 2;
    state.BindArrayBuffer(_name);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_capacity), nullptr, GL_DYNAMIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), in);
    _held.reserve(_capacity);  // so growing within the buffer's room takes nothing from the heap
    _held.assign(in, in + bytes);
    return bytes;
  }
  // The span that differs: from the first differing byte to the last (or to the end of what is new).
  const unsigned char* held = _held.data();
  const std::size_t common = std::min(bytes, _held.size());
  std::size_t lo = 0;
  while (lo + 8 <= common && Word(in + lo) == Word(held + lo)) lo += 8;
  while (lo < common && in[lo] == held[lo]) ++lo;
  std::size_t hi = bytes;
  if (bytes <= _held.size()) {
    while (hi >= lo + 8 && Word(in + hi - 8) == Word(held + hi - 8)) hi -= 8;
    while (hi > lo && in[hi - 1] == held[hi - 1]) --hi;
  }
  if (hi <= lo) return 0;
  state.BindArrayBuffer(_name);
  glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(lo), static_cast<GLsizeiptr>(hi - lo), in + lo);
  if (_held.size() < bytes) _held.resize(bytes);
  std::memcpy(_held.data() + lo, in + lo, hi - lo);
  return hi - lo;
}

}  // namespace gd::gl
