// What the GL context has bound and switched on, as the renderer last set it, so a call that would change nothing
// is not made: in the browser each GL call crosses from the program into the page's WebGL and is checked and queued
// there, and most of a frame's calls only said again what the last frame had said.
//
// The cache knows only what goes through it: code that binds behind its back (a texture made, a target re-made)
// tells it with ForgetTextures, and a new or restored context starts from Reset.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/render/gl/Gl.h"

namespace gd::gl {

class GlState {
 public:
  static constexpr int kUnits = 16;  // texture units tracked (WebGL 2 gives a fragment shader at least 16)

  // Forgets everything and sets the state the frame's code assumes is fixed: the blend function, the depth
  // function, back faces culled when culling is on, the polygon offset of shadows.
  void Reset();

  void UseProgram(GLuint program) {
    if (program == _program) return;
    _program = program;
    glUseProgram(program);
  }
  void BindVertexArray(GLuint vao) {
    if (vao == _vao) return;
    _vao = vao;
    glBindVertexArray(vao);
  }
  void BindArrayBuffer(GLuint buffer) {
    if (buffer == _arrayBuffer) return;
    _arrayBuffer = buffer;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
  }
  void BindTexture(int unit, GLuint texture) {
    auto& bound = _textures[static_cast<std::size_t>(unit)];
    if (bound == texture) return;
    ActiveUnit(unit);
    bound = texture;
    glBindTexture(GL_TEXTURE_2D, texture);
  }
  GLuint TextureAt(int unit) const { return _textures[static_cast<std::size_t>(unit)]; }
  // A texture was bound, made or deleted without the cache: what the units hold is no longer known.
  void ForgetTextures() { _textures.fill(kUnknown); }
  void ForgetTexture(int unit) { _textures[static_cast<std::size_t>(unit)] = kUnknown; }
  // Makes `unit` the active one (textures made from now on are bound there).
  void ActiveUnit(int unit) {
    if (unit == _activeUnit) return;
    _activeUnit = unit;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  }

  void DepthTest(bool on) { Switch(GL_DEPTH_TEST, on, _depthTest); }
  void Blend(bool on) { Switch(GL_BLEND, on, _blend); }
  void CullFace(bool on) { Switch(GL_CULL_FACE, on, _cull); }
  void PolygonOffset(bool on) { Switch(GL_POLYGON_OFFSET_FILL, on, _offset); }
  void DepthMask(bool on) {
    if (_depthMask == static_cast<int>(on)) return;
    _depthMask = on;
    glDepthMask(on ? GL_TRUE : GL_FALSE);
  }
  void Viewport(int width, int height) {
    if (width == _viewport[0] && height == _viewport[1]) return;
    _viewport = {width, height};
    glViewport(0, 0, width, height);
  }
  void ClearColor(float r, float g, float b) {
    if (r == _clear[0] && g == _clear[1] && b == _clear[2]) return;
    _clear = {r, g, b};
    glClearColor(r, g, b, 1);
  }

 private:
  static constexpr GLuint kUnknown = ~GLuint{0};
  void Switch(GLenum cap, bool on, int& state) {
    if (state == static_cast<int>(on)) return;
    state = on;
    if (on)
      glEnable(cap);
    else
      glDisable(cap);
  }

  GLuint _program = kUnknown, _vao = kUnknown, _arrayBuffer = kUnknown;
  std::array<GLuint, kUnits> _textures{};
  int _activeUnit = -1;
  int _depthTest = -1, _blend = -1, _cull = -1, _offset = -1, _depthMask = -1;  // -1: unknown
  std::array<int, 2> _viewport{-1, -1};
  std::array<float, 3> _clear{-1, -1, -1};
};

// A uniform's location and the value last sent to it, in its program: a value sent again is not sent.
class CachedUniform {
 public:
  void Locate(GLuint program, const char* name) {
    _location = glGetUniformLocation(program, name);
    _known = false;
  }
  void Set2(float x, float y) {
    if (Same({x, y})) return;
    glUniform2f(_location, x, y);
  }
  void Set3(float x, float y, float z) {
    if (Same({x, y, z})) return;
    glUniform3f(_location, x, y, z);
  }
  void SetMatrix(const float* m) {
    if (_known && std::memcmp(_value.data(), m, sizeof _value) == 0) return;
    std::memcpy(_value.data(), m, sizeof _value);
    _known = true;
    glUniformMatrix4fv(_location, 1, GL_FALSE, m);
  }

 private:
  // Whether `v` is what was sent last; else keeps it as what is sent now.
  bool Same(std::initializer_list<float> v) {
    if (_known && std::equal(v.begin(), v.end(), _value.begin())) return true;
    std::copy(v.begin(), v.end(), _value.begin());
    _known = true;
    return false;
  }
  GLint _location = -1;
  bool _known = false;
  std::array<float, 16> _value{};
};

// A vertex or instance buffer and a copy of what it holds: an upload sends only the span that differs from what it
// held (most of a level stands still from one frame to the next), and nothing when nothing does.
class StreamBuffer {
 public:
  GLuint name() const { return _name; }
  void Create() {
    glGenBuffers(1, &_name);
    Forget();
  }
  // The name belonged to a lost context, or the buffer is deleted.
  void Forget() {
    _held.clear();
    _capacity = 0;
  }
  void Delete() {
    glDeleteBuffers(1, &_name);
    _name = 0;
    Forget();
  }
  // Makes the buffer, bound to GL_ARRAY_BUFFER through `state`, start with `bytes` bytes of `data`. Returns the
  // bytes sent.
  std::size_t Upload(GlState& state, const void* data, std::size_t bytes);

 private:
  GLuint _name = 0;
  std::vector<unsigned char> _held;  // what the buffer holds
  std::size_t _capacity = 0;         // bytes allocated to the buffer
};

}  // namespace gd::gl
