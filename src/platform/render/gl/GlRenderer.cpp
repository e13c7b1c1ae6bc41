// [SECTION] GL helpers   [SECTION] set-up   [SECTION] quads   [SECTION] frame: the steps   [SECTION] targets and read-back
#include "platform/render/gl/GlRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/engine/Current.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/RenderLookups.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/gl/Font.h"
#include "platform/render/gl/Gl.h"
#include "platform/render/gl/GlState.h"
#include "platform/render/gl/Mat4.h"
#include "platform/render/gl/Meshes.h"
#include "platform/render/gl/Shaders.h"
#include "platform/render/gl/SpriteImages.h"
#include "platform/render/gl/UiDrawList.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "platform/ui/WorldText.h"

#ifndef GD_UI_FONT
// A build can define GD_UI_FONT to point elsewhere; this path is used when it does not.
#define GD_UI_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

namespace gd::gl {

const char* DefaultFontPath() { return GD_UI_FONT; }

// A BlobShadow component that is present but disabled counts as none.
bool CastsBlobShadow(const GameObject& o) {
  const BlobShadow* shadow = o.GetComponent<BlobShadow>();
  return shadow && shadow->enabled();
}

// ============================================================================================================
// [SECTION] GL helpers
// ============================================================================================================
namespace {

constexpr int kMeshCount = 7;
constexpr float kFontBakeHeight = 64;
constexpr float kLabelPull = 0.6f;  // world units a world label is drawn nearer the camera
constexpr int kUnlitUnits = 8;      // textures one unlit draw reads (u_textures in the unlit shader): units 0..7
constexpr int kBlitUnit = 8;        // the scene image's unit, for the composite alone
constexpr int kMakeUnit = 9;        // where textures are bound while they are made, so 0..8 keep theirs

// One mesh's data as it is copied to the instance buffer. The field order is tied to vertex
// attributes 2 to 10 in BindInstances and SetInstanceConstants: four model columns, three normal
// columns, colour, emission. A change here has to be made in those two and in the lit shader as
// well.
struct Instance {
  float model[16];
  float normal[9];
  float color[4];
  float emission[3];
};
// 16 + 9 + 4 + 3 floats without padding, as BindInstances adds up its offsets from these sizes.
static_assert(sizeof(Instance) == 32 * sizeof(float));

struct UnlitVertex {
  Vector3 position;
  Vector2 uv;
  Color color;
  float mode = 0;  // the texture's unit in its batch, plus 8 where the texture is a coverage (the font)
};

// Returns 0 on failure, with the driver's log in `error` and the shader object already deleted, so
// the caller has nothing to release.
GLuint Compile(GLenum type, const char* source, std::string& error) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint Link(const char* vs, const char* fs, std::string& error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // GL keeps an attached shader until its program is deleted, so marking both for deletion now
  // leaves just the program to manage.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("shader link: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Leaves the new texture bound. A null `pixels` allocates storage without filling it, which is how
// EnsureTargets makes the scene image.
GLuint MakeTexture(int w, int h, GLenum internal, GLenum format, const void* pixels, bool mipmaps) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  // Rows are tightly packed. With GL's default alignment of 4, a one-byte-per-pixel image whose
  // width is not a multiple of 4 would be read skewed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  return t;
}

// The world pose of `t` at world position `p` and scale `s`, as an instance's model and normal matrices.
void PlaceInstance(Instance& in, const Transform& t, Vector3 p, Vector3 s) {
  Quaternion q = t.rotation();
  Mat4 m = Mat4::TRS(p, q, s);
  std::copy(m.m.begin(), m.m.end(), in.model);
  // The normal matrix of rotation * scale is rotation * scale^-1 (no skew).
  auto inv = [](float v) { return std::fabs(v) > 1e-8f ? 1 / v : 0.0f; };
  Vector3 cols[3] = {q * Vector3::Right() * inv(s.x), q * Vector3::Up() * inv(s.y), q * Vector3::Forward() * inv(s.z)};
  for (int c = 0; c < 3; ++c) {
    in.normal[c * 3] = cols[c].x;
    in.normal[c * 3 + 1] = cols[c].y;
    in.normal[c * 3 + 2] = cols[c].z;
  }
}

void PaintInstance(Instance& in, Color color, Color emission) {
  const float rgba[4] = {color.r, color.g, color.b, color.a};
  std::copy(rgba, rgba + 4, in.color);
  in.emission[0] = emission.r;
  in.emission[1] = emission.g;
  in.emission[2] = emission.b;
}

// Scrambles the bits so that neighbouring inputs give unrelated results, while the same input
// gives the same result every time.
std::uint32_t Hash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}
// Steps `seed` and returns a number from 0 to 1, both ends included. It uses 24 bits because a
// float holds that many exactly. The order of calls on one seed decides which value each caller
// gets.
float Unit(std::uint32_t& seed) {
  seed = Hash(seed + 0x9e3779b9U);
  return static_cast<float>(seed & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

}  // namespace

struct GlRenderer::Impl {
  // What the context has bound, so the frame makes only the calls that change something.
  GlState state;
  // Programs and their uniforms. The UI has a program of its own (the unlit shaders again), so neither it nor the
  // world's unlit quads send their view and fog anew each frame.
  GLuint lit = 0, unlit = 0, uiProgram = 0, blit = 0;
  CachedUniform litViewProj, litToLight, litLightColor, litAmbient, litCameraPos, litFogColor, litFog;
  CachedUniform unlitViewProj, unlitCameraPos, unlitFogColor, unlitFog;
  CachedUniform uiViewProj;

  // Meshes: one vertex array each, with the instance attributes read from `instanceVbo` at an offset set per draw;
  // and, for instanced draws, two whose instance attributes are fixed on buffers of the mesh's own, so an instanced
  // draw needs no attribute set-up: one for its opaque instances, one for its see-through ones (each buffer then
  // keeps what the last frame sent it, and only what changed is sent again).
  struct Instanced {
    GLuint vao = 0;
    StreamBuffer buffer;
  };
  struct Mesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::array<Instanced, 2> instanced;  // opaque, see-through
    GLsizei indexCount = 0;
    bool doubleSided = false;
    float radius = 1;  // bounding sphere of the unit mesh
    Vector3 boundsMin, boundsMax;
  };
  std::array<Mesh, kMeshCount> meshes;
  GLuint instanceVbo = 0;
  // The unlit quads' three passes (shadows and effects, world labels, the UI), each with its own buffer.
  enum UnlitPass { kEffects, kLabels, kUi, kUnlitPasses };
  struct Unlit {
    GLuint vao = 0;
    StreamBuffer buffer;
  };
  std::array<Unlit, kUnlitPasses> unlitPasses;
  GLuint emptyVao = 0;

  // Textures.
  GLuint white = 0, softDisc = 0, fontTexture = 0;
  std::unique_ptr<Font> font;
  std::unordered_map<std::string, GLuint> sprites;
  std::vector<std::pair<std::string, GLuint>> uiSprites;  // the UI batches' sprites last frame, by batch

  // Targets: the scene image (resolved), its MSAA twin, and the offscreen output.
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
  GLuint outFbo = 0, outColor = 0;
  // No clamped sample count equals -1, so the first EnsureTargets finds a difference and builds
  // the targets.
  int sceneW = 0, sceneH = 0, samples = -1, outW = 0, outH = 0;
  int maxSamples = 0;
  int width = 1, height = 1;

  // Per-frame scratch, kept to avoid allocations.
  RenderLookups lookups;
  // Each listed renderer's world pose as last found, kept while its transform chain stays the same: most of a level
  // stands still, and walking each chain for the position, scale and rotation was much of the frame.
  struct Pose {
    std::uint64_t chain = 0;
    bool known = false;
    Vector3 position, scale;
    Instance placed;  // model and normal matrices
    // The objects at or above the renderer that have a blob shadow (enabled or not), nearest first, as found for
    // this chain version and scene version: the same transforms above, and no component came or went since.
    struct Shadowed {
      const GameObject* object;
      const BlobShadow* shadow;
    };
    std::array<Shadowed, 2> shadowed{};
    int shadowedCount = -1;  // -1: not known (or more than the array holds)
    std::uint64_t shadowedChain = 0, shadowedScene = 0;
  };
  std::vector<Pose> poses;
  std::uint64_t posesVersion = 0;
  std::array<std::vector<Instance>, kMeshCount> opaque;
  struct Transparent {
    int mesh;
    Instance instance;
    // Distance along the camera's forward axis, the key for drawing far to near.
    float depth;
  };
  std::vector<Transparent> transparent;
  std::vector<Instance> uploads;
  // Consecutive quads of up to kUnlitUnits textures: each vertex names its texture's unit. A texture goes to the
  // unit that holds it already where it can (so a steady frame binds none), else to the one least lately used.
  struct UnlitBatch {
    std::array<GLuint, kUnlitUnits> textures{};  // by unit, where `claimed` has the unit's bit
    unsigned claimed = 0;
    int first = 0, count = 0;
  };
  std::array<GLuint, kUnlitUnits> unitPlan{};  // what each unit holds once the batches so far are bound
  std::array<std::uint32_t, kUnlitUnits> unitUse{};
  std::uint32_t useClock = 0;
  std::vector<UnlitVertex> unlitVerts;
  std::vector<UnlitBatch> unlitBatches;
  std::vector<GlyphQuad> glyphs;
  UiDrawList ui;

  struct Caster {
    const GameObject* object;
    Vector3 min, max;
  };
  std::vector<Caster> casters;
  std::vector<const SpriteRenderer*> spriteList;
  struct SpriteKey {
    const SpriteRenderer* sprite;
    float distance;  // from the camera
  };
  std::vector<SpriteKey> spriteOrder;
  std::vector<const LineRenderer*> lineList;
  // Indices into `transparent`, sorted in its place so that the instances keep their order in the
  // uploaded buffer.
  std::vector<std::size_t> transparentOrder;
  std::size_t transparentBase = 0;
  std::vector<DrawnText> worldTexts;  // this frame's world labels on screen
  bool drawUiText = true, drawWorldText = true;

  ~Impl();
  // Every GL object above (programs, meshes, textures, targets) is made in CreateGl and forgotten in ForgetGl: a
  // lost context takes them all, and a restored one gets them again from what is kept here on the CPU side.
  bool CreateGl(std::string& error);
  void CreateMesh(int index);
  GLuint NewTexture(int w, int h, GLenum internal, GLenum format, const void* pixels, bool mipmaps);
  void ForgetGl();
  GLuint Sprite(const std::string& name, const SpriteLoader& loader);
  void EnsureTargets(int samplesWanted, float scale, bool offscreen);
  // Starts a pass of unlit quads: no vertices yet, the units as bound now.
  void BeginUnlit();
  void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color color, GLuint texture, bool coverage = false,
            Vector2 uvMin = {0, 0}, Vector2 uvMax = {1, 1});
  // Adds vertices [first, first + count) of unlitVerts, drawn with `texture`, to the last batch or a new one.
  void PushBatch(GLuint texture, bool coverage, int first, int count);

  // The frame's steps, in the order DrawFrame runs them ([SECTION] frame: the steps).
  struct View;  // the camera's place, axes, matrix, draw distance, fog and light for one frame
  View ViewOf(const Camera& camera, const QualityLevel& quality, Quaternion sun) const;
  void Clear(Color clear);
  void Gather(const Scene& scene, const View& view, const QualityLevel& quality, const SpriteLoader& loader,
              Stats& stats);
  void DrawOpaque(const View& view, const QualityLevel& quality, Stats& stats);
  void DrawShadowsAndEffects(const View& view, Stats& stats);
  void DrawTransparent(const View& view, bool instancing, Stats& stats);
  void Composite(bool offscreen, Stats& stats);
  void DrawUi(const Scene& scene, const SpriteLoader& loader, Stats& stats);

  // Parts of the steps.
  void AddToCaster(const Transform& t, Pose& pose, std::uint64_t sceneVersion, const Mesh& m, Vector3 pos,
                   Vector3 scale);
  void GatherShadows();
  void GatherLines(const View& view);
  void GatherSprites(const View& view, const SpriteLoader& loader);
  void GatherParticles(const View& view, const QualityLevel& quality, Stats& stats);
  void BindInstances(const Mesh& m, std::size_t firstInstance, bool instanced);
  // Uploads `count` instances to the mesh's own buffer (see-through or not) and draws them in one call.
  void DrawInstanced(Mesh& m, bool seeThrough, const Instance* instances, std::size_t count, Stats& stats);
  void DrawUnlit(const View& view, UnlitPass pass, Stats& stats);
  void UploadAndDrawUnlit(UnlitPass pass, Stats& stats);
  void GatherWorldLabel(const WorldText& label, const View& view);
  Rect ScreenBounds(const View& view, Vector3 origin, Vector3 right, Vector3 up) const;
};

// ============================================================================================================
// [SECTION] set-up: programs, meshes, textures, sprites
// ============================================================================================================

GlRenderer::Impl::~Impl() {
  for (Mesh& m : meshes) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    for (Instanced& in : m.instanced) {
      glDeleteVertexArrays(1, &in.vao);
      in.buffer.Delete();
    }
  }
  glDeleteBuffers(1, &instanceVbo);
  for (Unlit& u : unlitPasses) {
    glDeleteVertexArrays(1, &u.vao);
    u.buffer.Delete();
  }
  glDeleteVertexArrays(1, &emptyVao);
  glDeleteTextures(1, &white);
  glDeleteTextures(1, &softDisc);
  glDeleteTextures(1, &fontTexture);
  for (auto& [name, t] : sprites)
    if (t != white) glDeleteTextures(1, &t);
  glDeleteFramebuffers(1, &sceneFbo);
  glDeleteTextures(1, &sceneColor);
  glDeleteRenderbuffers(1, &sceneDepth);
  glDeleteFramebuffers(1, &msaaFbo);
  glDeleteRenderbuffers(1, &msaaColor);
  glDeleteRenderbuffers(1, &msaaDepth);
  glDeleteFramebuffers(1, &outFbo);
  glDeleteRenderbuffers(1, &outColor);
  glDeleteProgram(lit);
  glDeleteProgram(unlit);
  glDeleteProgram(uiProgram);
  glDeleteProgram(blit);
}

GlRenderer::GlRenderer() : _impl(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

bool GlRenderer::Init(const std::string& fontPath, std::string& error) {
  Impl& g = *_impl;
  std::string fontError;
  g.font = Font::Load(fontPath.empty() ? DefaultFontPath() : fontPath, kFontBakeHeight, fontError);
  if (!g.font) Log::Warning("render: " + fontError + "; text is not drawn");
  return g.CreateGl(error);
}

bool GlRenderer::Restore(std::string& error) {
  _impl->ForgetGl();
  if (!_impl->CreateGl(error)) return false;
  Log::Message("render: the GL context came back; shaders, meshes, textures and the font atlas made again");
  return true;
}

void GlRenderer::Impl::ForgetGl() {
  // The names belong to the lost context: nothing to delete, and deleting them in the new one could hit its own.
  lit = unlit = uiProgram = blit = 0;
  for (Mesh& m : meshes) {
    m.vao = m.vbo = m.ibo = 0;
    for (Instanced& in : m.instanced) {
      in.vao = 0;
      in.buffer = {};
    }
  }
  instanceVbo = emptyVao = 0;
  for (Unlit& u : unlitPasses) {
    u.vao = 0;
    u.buffer = {};
  }
  white = softDisc = fontTexture = 0;
  sprites.clear();  // drawn again from their descriptions when next used
  uiSprites.clear();
  sceneFbo = sceneColor = sceneDepth = 0;
  msaaFbo = msaaColor = msaaDepth = 0;
  outFbo = outColor = 0;
  sceneW = sceneH = outW = outH = 0;
  samples = -1;
}

// A primitive mesh's buffers and its two vertex arrays: the plain one, whose instance attributes are set per draw,
// and the instanced one, whose instance attributes read the mesh's own instance buffer from its start.
void GlRenderer::Impl::CreateMesh(int i) {
  MeshData data = BuildMesh(static_cast<PrimitiveMesh>(i));
  Mesh& m = meshes[static_cast<std::size_t>(i)];
  m.indexCount = static_cast<GLsizei>(data.indices.size());
  m.doubleSided = data.doubleSided;
  m.boundsMin = data.boundsMin;
  m.boundsMax = data.boundsMax;
  m.radius = std::max(data.boundsMin.Magnitude(), data.boundsMax.Magnitude());
  glGenVertexArrays(1, &m.vao);
  glBindVertexArray(m.vao);
  glGenBuffers(1, &m.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshData::Vertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshData::Vertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshData::Vertex),
                        reinterpret_cast<const void*>(offsetof(MeshData::Vertex, normal)));
  glGenBuffers(1, &m.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
               data.indices.data(), GL_STATIC_DRAW);
  for (GLuint a = 2; a <= 10; ++a) glVertexAttribDivisor(a, 1);

  for (Instanced& in : m.instanced) {
    glGenVertexArrays(1, &in.vao);
    glBindVertexArray(in.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshData::Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshData::Vertex),
                          reinterpret_cast<const void*>(offsetof(MeshData::Vertex, normal)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    in.buffer.Create();
    glBindBuffer(GL_ARRAY_BUFFER, in.buffer.name());
    const GLuint sizes[9] = {4, 4, 4, 4, 3, 3, 3, 4, 3};
    std::uintptr_t offset = 0;
    for (GLuint a = 0; a < 9; ++a) {
      glEnableVertexAttribArray(2 + a);
      glVertexAttribPointer(2 + a, static_cast<GLint>(sizes[a]), GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<const void*>(offset));
      glVertexAttribDivisor(2 + a, 1);
      offset += sizes[a] * sizeof(float);
    }
  }
}

GLuint GlRenderer::Impl::NewTexture(int w, int h, GLenum internal, GLenum format, const void* pixels, bool mipmaps) {
  state.ActiveUnit(kMakeUnit);
  state.ForgetTexture(kMakeUnit);
  return MakeTexture(w, h, internal, format, pixels, mipmaps);
}

bool GlRenderer::Impl::CreateGl(std::string& error) {
  Impl& g = *this;
  g.lit = Link(shaders::kLitVertex, shaders::kLitFragment, error);
  if (!g.lit) return false;
  g.unlit = Link(shaders::kUnlitVertex, shaders::kUnlitFragment, error);
  if (!g.unlit) return false;
  g.uiProgram = Link(shaders::kUnlitVertex, shaders::kUnlitFragment, error);
  if (!g.uiProgram) return false;
  g.blit = Link(shaders::kBlitVertex, shaders::kBlitFragment, error);
  if (!g.blit) return false;
  g.litViewProj.Locate(g.lit, "u_viewProj");
  g.litToLight.Locate(g.lit, "u_toLight");
  g.litLightColor.Locate(g.lit, "u_lightColor");
  g.litAmbient.Locate(g.lit, "u_ambient");
  g.litCameraPos.Locate(g.lit, "u_cameraPos");
  g.litFogColor.Locate(g.lit, "u_fogColor");
  g.litFog.Locate(g.lit, "u_fog");
  g.unlitViewProj.Locate(g.unlit, "u_viewProj");
  g.unlitCameraPos.Locate(g.unlit, "u_cameraPos");
  g.unlitFogColor.Locate(g.unlit, "u_fogColor");
  g.unlitFog.Locate(g.unlit, "u_fog");
  g.uiViewProj.Locate(g.uiProgram, "u_viewProj");
  for (GLuint program : {g.unlit, g.uiProgram}) {
    // The sampler table reads units 0..7, for good; the UI's fog stays off (0, 0).
    const GLint units[kUnlitUnits] = {0, 1, 2, 3, 4, 5, 6, 7};
    glUseProgram(program);
    glUniform1iv(glGetUniformLocation(program, "u_textures"), kUnlitUnits, units);
    glUniform2f(glGetUniformLocation(program, "u_fog"), 0, 0);
  }
  glUseProgram(g.blit);
  glUniform1i(glGetUniformLocation(g.blit, "u_texture"), kBlitUnit);
  glUseProgram(0);
  glGetIntegerv(GL_MAX_SAMPLES, &g.maxSamples);

  glGenBuffers(1, &g.instanceVbo);
  for (int i = 0; i < kMeshCount; ++i) g.CreateMesh(i);
  for (Unlit& u : g.unlitPasses) {
    glGenVertexArrays(1, &u.vao);
    glBindVertexArray(u.vao);
    u.buffer.Create();
    glBindBuffer(GL_ARRAY_BUFFER, u.buffer.name());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UnlitVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UnlitVertex),
                          reinterpret_cast<const void*>(offsetof(UnlitVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UnlitVertex),
                          reinterpret_cast<const void*>(offsetof(UnlitVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(UnlitVertex),
                          reinterpret_cast<const void*>(offsetof(UnlitVertex, mode)));
  }
  glGenVertexArrays(1, &g.emptyVao);
  glBindVertexArray(0);
  g.state.Reset();

  const std::uint8_t whitePixel[4] = {255, 255, 255, 255};
  g.white = g.NewTexture(1, 1, GL_RGBA8, GL_RGBA, whitePixel, false);
  RgbaImage disc = SoftDisc(64);
  g.softDisc = g.NewTexture(disc.width, disc.height, GL_RGBA8, GL_RGBA, disc.pixels.data(), true);

  if (g.font)
    g.fontTexture =
        g.NewTexture(g.font->atlasWidth(), g.font->atlasHeight(), GL_R8, GL_RED, g.font->atlas().data(), true);
  if (GLenum e = glGetError(); e != GL_NO_ERROR) {
    error = "GL error " + std::to_string(e) + " while setting up the renderer";
    return false;
  }
  return true;
}

// At least 1 each way: a minimised window may report 0, which would break the aspect ratio and the
// target sizes.
void GlRenderer::SetFramebufferSize(int width, int height) {
  _impl->width = std::max(width, 1);
  _impl->height = std::max(height, 1);
}

GLuint GlRenderer::Impl::Sprite(const std::string& name, const SpriteLoader& loader) {
  if (name.empty()) return white;
  auto it = sprites.find(name);
  if (it != sprites.end()) return it->second;
  GLuint texture = white;
  std::shared_ptr<const nlohmann::json> description = loader ? loader(name) : nullptr;
  RgbaImage image;
  std::string error;
  if (!description) {
    Log::Warning("render: no sprite named \"" + name + "\"; drawing a plain quad");
  } else if (!RasterizeSprite(*description, font.get(), image, error)) {
    Log::Warning("render: sprite \"" + name + "\": " + error + "; drawing a plain quad");
  } else {
    texture = NewTexture(image.width, image.height, GL_RGBA8, GL_RGBA, image.pixels.data(), true);
  }
  sprites.emplace(name, texture);
  return texture;
}

// ============================================================================================================
// [SECTION] quads: the unlit batches that shadows, lines, sprites, particles, labels and the UI share
// ============================================================================================================

void GlRenderer::Impl::BeginUnlit() {
  unlitVerts.clear();
  unlitBatches.clear();
  for (int i = 0; i < kUnlitUnits; ++i) unitPlan[static_cast<std::size_t>(i)] = state.TextureAt(i);
}

void GlRenderer::Impl::PushBatch(GLuint texture, bool coverage, int first, int count) {
  // The quads keep their order: a texture the last batch has no room for starts the next one.
  auto claim = [&](UnlitBatch& b) {
    int unit = -1;
    for (int i = 0; i < kUnlitUnits && unit < 0; ++i)
      if ((b.claimed >> i & 1) && b.textures[static_cast<std::size_t>(i)] == texture) unit = i;
    if (unit >= 0) return unit;
    // A unit the batch has not claimed: the one that holds the texture already, else the least lately used.
    for (int i = 0; i < kUnlitUnits; ++i) {
      if (b.claimed >> i & 1) continue;
      if (unitPlan[static_cast<std::size_t>(i)] == texture) {
        unit = i;
        break;
      }
      if (unit < 0 || unitUse[static_cast<std::size_t>(i)] < unitUse[static_cast<std::size_t>(unit)]) unit = i;
    }
    if (unit < 0) return -1;
    b.claimed |= 1u << unit;
    b.textures[static_cast<std::size_t>(unit)] = texture;
    unitPlan[static_cast<std::size_t>(unit)] = texture;
    unitUse[static_cast<std::size_t>(unit)] = ++useClock;
    return unit;
  };
  int unit = unlitBatches.empty() ? -1 : claim(unlitBatches.back());
  if (unit < 0) {
    UnlitBatch b;
    b.first = first;
    unlitBatches.push_back(b);
    unit = claim(unlitBatches.back());
  }
  unlitBatches.back().count += count;
  const float mode = static_cast<float>(unit + (coverage ? 8 : 0));
  for (int i = first; i < first + count; ++i) unlitVerts[static_cast<std::size_t>(i)].mode = mode;
}

void GlRenderer::Impl::Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color color, GLuint texture, bool coverage,
                            Vector2 uvMin, Vector2 uvMax) {
  // a bottom-left, b bottom-right, c top-right, d top-left; v runs down the image.
  UnlitVertex va{a, {uvMin.x, uvMax.y}, color, 0}, vb{b, {uvMax.x, uvMax.y}, color, 0};
  UnlitVertex vc{c, {uvMax.x, uvMin.y}, color, 0}, vd{d, {uvMin.x, uvMin.y}, color, 0};
  unlitVerts.insert(unlitVerts.end(), {va, vb, vc, va, vc, vd});
  PushBatch(texture, coverage, static_cast<int>(unlitVerts.size()) - 6, 6);
}

// ============================================================================================================
// [SECTION] frame: the steps
// ============================================================================================================
//
// DrawFrame runs the steps in order: clear, gather (what the camera sees, as instance lists and unlit quads),
// opaque meshes, shadows and effects (blob shadows, lines, sprites, particles), transparent (see-through meshes far
// to near, then world labels), composite (the scene image onto the output) and the UI on top.

struct GlRenderer::Impl::View {
  Color clear;
  Vector3 position, forward, right, up;
  Mat4 viewProj;
  float drawDistance = 0, fogStart = 0, fogEnd = 0;
  float pixelsPerUnit = 1;  // screen pixels per world unit at a depth of one unit
  Vector3 toLight;
};

GlRenderer::Impl::View GlRenderer::Impl::ViewOf(const Camera& camera, const QualityLevel& quality,
                                                Quaternion sun) const {
  View v;
  v.clear = camera.clearColor;
  const Transform& ct = *camera.transform();
  v.position = ct.position();
  Quaternion rotation = ct.rotation();
  v.forward = rotation * Vector3::Forward();
  v.right = rotation * Vector3::Right();
  v.up = rotation * Vector3::Up();
  float aspect = static_cast<float>(width) / static_cast<float>(height);
  // Keeps the far plane beyond the near one, as equal planes would make the projection divide by
  // zero.
  float farClip = std::max(camera.farClip, camera.nearClip + 0.01f);
  v.viewProj =
      Mat4::Perspective(camera.DrawnFieldOfView(aspect), aspect, camera.nearClip, farClip) * Mat4::View(v.position, rotation);
  // The far plane cuts everything off anyway, so objects beyond it need not be gathered and the
  // fog has to close before it.
  v.drawDistance = std::min(quality.drawDistance, farClip);
  // With a height of 1080 and a 90 degree field of view this is 540 / tan(45°) = 540 pixels per
  // unit at depth 1, and so 54 at depth 10.
  v.pixelsPerUnit = static_cast<float>(height) * 0.5f / std::tan(camera.DrawnFieldOfView(aspect) * 0.5f * kDeg2Rad);
  // Fog thickens from half the draw distance to its end, into the sky colour.
  v.fogStart = quality.fog ? v.drawDistance * 0.45f : 0;
  // At a draw distance of 200 the fog runs from 90 to 200. Without fog both ends are 0, the same
  // pair DrawUnlit sends for quads that take no fog.
  v.fogEnd = quality.fog ? v.drawDistance : 0;
  // The sun shines along its forward axis, and the shader takes the opposite direction, from the
  // surface to the light.
  v.toLight = -(sun * Vector3::Forward()).Normalized();
  return v;
}

void GlRenderer::Impl::Clear(Color clear) {
  glBindFramebuffer(GL_FRAMEBUFFER, samples > 0 ? msaaFbo : sceneFbo);
  state.Viewport(sceneW, sceneH);
  state.DepthMask(true);
  state.ClearColor(clear.r, clear.g, clear.b);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlRenderer::Impl::Gather(const Scene& scene, const View& view, const QualityLevel& quality,
                              const SpriteLoader& loader, Stats& stats) {
  lookups.Refresh(scene);
  if (posesVersion != lookups.version() || poses.size() != lookups.renderers.size()) {
    posesVersion = lookups.version();
    poses.assign(lookups.renderers.size(), Pose{});
  }
  for (auto& list : opaque) list.clear();
  transparent.clear();
  BeginUnlit();
  casters.clear();
  spriteList.clear();
  lineList.clear();

  for (std::size_t i = 0; i < lookups.renderers.size(); ++i) {
    const RenderLookups::Drawn& d = lookups.renderers[i];
    Renderer* r = d.renderer;
    if (!r->isActiveAndEnabled()) continue;
    const Transform& t = *r->transform();
    if (d.kind == RenderKind::Mesh) {
      auto* mesh = static_cast<MeshRenderer*>(r);
      const Mesh& m = meshes[static_cast<std::size_t>(mesh->mesh)];
      Pose& pose = poses[i];
      if (const std::uint64_t chain = t.ChainVersion(); !pose.known || pose.chain != chain) {
        pose.chain = chain;
        pose.known = true;
        pose.position = t.position();
        pose.scale = t.lossyScale();
        PlaceInstance(pose.placed, t, pose.position, pose.scale);
      }
      const Vector3 pos = pose.position, scale = pose.scale;
      float radius = m.radius * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
      Vector3 rel = pos - view.position;
      float along = Vector3::Dot(rel, view.forward);
      if (along < -radius || rel.Magnitude() - radius > view.drawDistance) continue;
      Color color = mesh->drawColor();
      if (color.a <= 0.001f) continue;
      const Material* mat = mesh->sharedMaterial();
      const Color emission = mat ? mat->emission : Color::Black();
      if (color.a < 0.999f) {
        transparent.push_back({static_cast<int>(mesh->mesh), pose.placed, along});
        PaintInstance(transparent.back().instance, color, emission);
      } else {
        auto& list = opaque[static_cast<std::size_t>(mesh->mesh)];
        list.push_back(pose.placed);
        PaintInstance(list.back(), color, emission);
      }
      if (quality.shadows && mesh->castShadows) AddToCaster(t, pose, scene.version(), m, pos, scale);
    } else if (d.kind == RenderKind::Sprite) {
      if (Vector3::Distance(t.position(), view.position) <= view.drawDistance)
        spriteList.push_back(static_cast<SpriteRenderer*>(r));
    } else if (d.kind == RenderKind::Line) {
      if (auto* line = static_cast<LineRenderer*>(r); line->positionCount() >= 2) lineList.push_back(line);
    }
  }
  GatherShadows();
  GatherLines(view);
  GatherSprites(view, loader);
  GatherParticles(view, quality, stats);
}

void GlRenderer::Impl::AddToCaster(const Transform& t, Pose& pose, std::uint64_t sceneVersion, const Mesh& m,
                                   Vector3 pos, Vector3 scale) {
  // The nearest object above (or at) this renderer that casts a blob shadow collects its footprint. Which objects
  // above have a shadow is kept with the pose: looking for the component on each was much of a frame.
  if (pose.shadowedCount < 0 || pose.shadowedChain != pose.chain || pose.shadowedScene != sceneVersion) {
    pose.shadowedChain = pose.chain;
    pose.shadowedScene = sceneVersion;
    pose.shadowedCount = 0;
    for (const Transform* a = &t; a; a = a->parent()) {
      const GameObject* o = a->gameObject();
      const BlobShadow* shadow = o->GetComponent<BlobShadow>();
      if (!shadow) continue;
      if (pose.shadowedCount == static_cast<int>(pose.shadowed.size())) {
        pose.shadowedCount = -1;  // more than it holds: looked for each time
        break;
      }
      pose.shadowed[static_cast<std::size_t>(pose.shadowedCount++)] = {o, shadow};
    }
  }
  const GameObject* o = nullptr;
  if (pose.shadowedCount >= 0) {
    for (int i = 0; i < pose.shadowedCount && !o; ++i)
      if (const Pose::Shadowed& up = pose.shadowed[static_cast<std::size_t>(i)]; up.shadow->enabled()) o = up.object;
  } else {
    for (const Transform* a = &t; a && !o; a = a->parent())
      if (CastsBlobShadow(*a->gameObject())) o = a->gameObject();
  }
  if (o) {
    Vector3 ext = Vector3::Scale(m.boundsMax - m.boundsMin, scale) * 0.5f;
    Vector3 lo = pos - ext, hi = pos + ext;
    // An object's renderers mostly come one after another: its caster is then the last one.
    auto it = !casters.empty() && casters.back().object == o
                  ? casters.end() - 1
                  : std::find_if(casters.begin(), casters.end(), [o](const Caster& c) { return c.object == o; });
    if (it == casters.end()) {
      casters.push_back({o, lo, hi});
    } else {
      it->min = {std::min(it->min.x, lo.x), std::min(it->min.y, lo.y), std::min(it->min.z, lo.z)};
      it->max = {std::max(it->max.x, hi.x), std::max(it->max.y, hi.y), std::max(it->max.z, hi.z)};
    }
  }
}

void GlRenderer::Impl::GatherShadows() {
  // A soft dark disc just above the caster's pivot, as wide as its footprint.
  for (const Caster& c : casters) {
    float w = c.max.x - c.min.x, d = c.max.z - c.min.z;
    Vector3 p = c.object->transform().position();
    // Half extents, a little wider than the footprint: a width of 1 gives 0.7, so a disc 1.4
    // across. The added 0.1 keeps a very thin object's shadow visible.
    float hx = w * 0.6f + 0.1f, hz = d * 0.6f + 0.1f;
    // Takes the lower of the pivot and the box's bottom, so an object whose pivot is at its centre
    // still gets its shadow at its feet. The 0.03 lifts the disc off a floor at that height.
    float y = std::min(p.y, c.min.y) + 0.03f;
    Vector3 centre{(c.min.x + c.max.x) * 0.5f, y, (c.min.z + c.max.z) * 0.5f};
    Quad(centre + Vector3{-hx, 0, -hz}, centre + Vector3{hx, 0, -hz}, centre + Vector3{hx, 0, hz},
         centre + Vector3{-hx, 0, hz}, {0, 0, 0, 0.45f}, softDisc);
  }
}

void GlRenderer::Impl::GatherLines(const View& view) {
  // A flat strip turned towards the camera along each segment.
  for (const LineRenderer* line : lineList) {
    Color color = line->drawColor();
    std::vector<Vector3> pts = line->points();
    if (!line->useWorldSpace)
      for (Vector3& p : pts) p = line->transform()->TransformPoint(p);
    // Repeating the first point makes the segment loop below draw the closing edge too.
    if (line->loop) pts.push_back(pts.front());
    float half = line->width * 0.5f;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
      Vector3 a = pts[i], b = pts[i + 1];
      // The cross product is perpendicular to both the segment and the direction to the camera, so
      // the strip shows its full width. The camera direction is taken at the segment's middle,
      // separately for each segment.
      Vector3 side = Vector3::Cross(b - a, view.position - (a + b) * 0.5f).Normalized() * half;
      Quad(a - side, b - side, b + side, a + side, color, white);
    }
  }
}

void GlRenderer::Impl::GatherSprites(const View& view, const SpriteLoader& loader) {
  // Lower sorting orders first, then far to near; each distance found once, not at every comparison.
  spriteOrder.clear();
  for (const SpriteRenderer* s : spriteList)
    spriteOrder.push_back({s, Vector3::Distance(s->transform()->position(), view.position)});
  std::stable_sort(spriteOrder.begin(), spriteOrder.end(), [](const SpriteKey& a, const SpriteKey& b) {
    if (a.sprite->sortingOrder != b.sprite->sortingOrder) return a.sprite->sortingOrder < b.sprite->sortingOrder;
    return a.distance > b.distance;
  });
  for (const SpriteKey& key : spriteOrder) {
    const SpriteRenderer* s = key.sprite;
    const Transform& t = *s->transform();
    Vector3 scale = t.lossyScale();
    Quaternion q = t.rotation();
    Vector3 right = q * Vector3::Right() * (s->size.x * scale.x * 0.5f);
    Vector3 up = q * Vector3::Up() * (s->size.y * scale.y * 0.5f);
    Vector3 c = t.position();
    Vector2 uvMin{s->flipX ? 1.0f : 0.0f, s->flipY ? 1.0f : 0.0f}, uvMax{s->flipX ? 0.0f : 1.0f, s->flipY ? 0.0f : 1.0f};
    Quad(c - right - up, c + right - up, c + right + up, c - right + up, s->drawColor(), Sprite(s->sprite, loader),
         false, uvMin, uvMax);
  }
}

void GlRenderer::Impl::GatherParticles(const View& view, const QualityLevel& quality,
                                       Stats& stats) {
  // Each flies from the effect on a direction of its own (from its birth time), rises, slows under gravity and
  // fades; the quality level keeps a share of them.
  double now = HasCurrentEngine() ? CurrentTime().time : 0;
  for (const ParticleEffect* fx : lookups.particles) {
    if (!fx->isActiveAndEnabled()) continue;
    const std::vector<float>& ages = fx->particleAges();
    if (ages.empty()) continue;
    Vector3 origin = fx->transform()->position();
    if (Vector3::Distance(origin, view.position) > view.drawDistance) continue;
    float keep = std::clamp(quality.particleFraction, 0.0f, 1.0f);
    std::uint32_t effectSeed = Hash(fx->drawSeed());
    float accumulated = 0;
    for (float age : ages) {
      accumulated += keep;
      if (accumulated < 1) continue;
      accumulated -= 1;
      auto birth = static_cast<std::uint32_t>(std::llround((now - age) * 240.0));
      std::uint32_t seed = Hash(effectSeed ^ birth);
      float yaw = Unit(seed) * 2 * kPi, pitch = 0.3f + Unit(seed) * 1.0f, speed = 1.5f + Unit(seed) * 2.0f;
      Vector3 dir{std::cos(yaw) * std::cos(pitch), std::sin(pitch), std::sin(yaw) * std::cos(pitch)};
      float life = std::clamp(age / std::max(fx->lifetime, 0.01f), 0.0f, 1.0f);
      Vector3 p = origin + dir * (speed * age) + Vector3{0, -2.0f * age * age, 0};
      float size = 0.35f * (1 - 0.6f * life);
      Color c = fx->color;
      c.a *= 1 - life;
      Vector3 r = view.right * size, u = view.up * size;
      Quad(p - r - u, p + r - u, p + r + u, p - r + u, c, softDisc);
      ++stats.particles;
    }
  }
}

void GlRenderer::Impl::BindInstances(const Mesh& m, std::size_t firstInstance, bool instanced) {
  state.BindVertexArray(m.vao);
  state.BindArrayBuffer(instanceVbo);
  auto base = static_cast<std::uintptr_t>(firstInstance * sizeof(Instance));
  const GLuint sizes[9] = {4, 4, 4, 4, 3, 3, 3, 4, 3};
  std::uintptr_t offset = 0;
  for (GLuint a = 0; a < 9; ++a) {
    if (instanced) {
      glEnableVertexAttribArray(2 + a);
      glVertexAttribPointer(2 + a, static_cast<GLint>(sizes[a]), GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<const void*>(base + offset));
    } else {
      glDisableVertexAttribArray(2 + a);
    }
    offset += sizes[a] * sizeof(float);
  }
}

namespace {
// Without instancing the per-object values are constant attributes, one draw per object.
void SetInstanceConstants(const Instance& in) {
  // A matrix takes one attribute per column. Constant values belong to the context and not to the
  // vertex array, so they must be set before each object's draw.
  for (GLuint c = 0; c < 4; ++c) glVertexAttrib4fv(2 + c, in.model + c * 4);
  for (GLuint c = 0; c < 3; ++c) glVertexAttrib3fv(6 + c, in.normal + c * 3);
  glVertexAttrib4fv(9, in.color);
  glVertexAttrib3fv(10, in.emission);
}
}  // namespace

void GlRenderer::Impl::DrawOpaque(const View& view, const QualityLevel& quality, Stats& stats) {
  state.DepthTest(true);
  state.Blend(false);
  state.UseProgram(lit);
  litViewProj.SetMatrix(view.viewProj.data());
  litToLight.Set3(view.toLight.x, view.toLight.y, view.toLight.z);
  litLightColor.Set3(0.62f, 0.60f, 0.56f);
  litAmbient.Set3(0.50f, 0.52f, 0.56f);
  litCameraPos.Set3(view.position.x, view.position.y, view.position.z);
  litFogColor.Set3(view.clear.r, view.clear.g, view.clear.b);
  litFog.Set2(view.fogStart, view.fogEnd);

  // Without instancing, one upload for the frame: the opaque instances mesh by mesh, then the see-through ones.
  // Instanced draws upload to each mesh's own buffer instead.
  if (!quality.instancing) {
    uploads.clear();
    for (auto& list : opaque) uploads.insert(uploads.end(), list.begin(), list.end());
    for (auto& tr : transparent) uploads.push_back(tr.instance);
    state.BindArrayBuffer(instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uploads.size() * sizeof(Instance)), uploads.data(),
                 GL_STREAM_DRAW);
  }

  std::size_t first = 0;
  for (int i = 0; i < kMeshCount; ++i) {
    const auto& list = opaque[static_cast<std::size_t>(i)];
    Mesh& m = meshes[static_cast<std::size_t>(i)];
    if (!list.empty()) {
      state.CullFace(!m.doubleSided);
      if (quality.instancing) {
        DrawInstanced(m, false, list.data(), list.size(), stats);
      } else {
        BindInstances(m, first, false);
        for (const Instance& in : list) {
          SetInstanceConstants(in);
          glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr);
          ++stats.drawCalls;
        }
      }
      stats.meshInstances += static_cast<int>(list.size());
    }
    first += list.size();
  }
  transparentBase = first;  // see-through instances follow the opaque ones in the buffer
}

void GlRenderer::Impl::DrawInstanced(Mesh& m, bool seeThrough, const Instance* instances, std::size_t count,
                                     Stats& stats) {
  Instanced& in = m.instanced[seeThrough ? 1 : 0];
  in.buffer.Upload(state, instances, count * sizeof(Instance));
  state.BindVertexArray(in.vao);
  glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(count));
  ++stats.drawCalls;
}

void GlRenderer::Impl::DrawUnlit(const View& view, UnlitPass pass, Stats& stats) {
  if (unlitVerts.empty()) return;
  const bool fog = pass == kEffects;  // world labels are read through the fog
  state.UseProgram(unlit);
  unlitViewProj.SetMatrix(view.viewProj.data());
  unlitCameraPos.Set3(view.position.x, view.position.y, view.position.z);
  unlitFogColor.Set3(view.clear.r, view.clear.g, view.clear.b);
  unlitFog.Set2(fog ? view.fogStart : 0, fog ? view.fogEnd : 0);
  UploadAndDrawUnlit(pass, stats);
}

void GlRenderer::Impl::UploadAndDrawUnlit(UnlitPass pass, Stats& stats) {
  Unlit& u = unlitPasses[pass];
  u.buffer.Upload(state, unlitVerts.data(), unlitVerts.size() * sizeof(UnlitVertex));
  state.BindVertexArray(u.vao);
  for (const UnlitBatch& b : unlitBatches) {
    for (int i = 0; i < kUnlitUnits; ++i)
      if (b.claimed >> i & 1) state.BindTexture(i, b.textures[static_cast<std::size_t>(i)]);
    glDrawArrays(GL_TRIANGLES, b.first, b.count);
    ++stats.drawCalls;
  }
}

void GlRenderer::Impl::DrawShadowsAndEffects(const View& view, Stats& stats) {
  // Everything from here on blends and leaves the depth buffer as the opaque meshes wrote it.
  state.Blend(true);
  state.DepthMask(false);
  state.CullFace(false);
  // Shadows sit on the ground: pulled towards the camera a little, they do not fight with it.
  state.PolygonOffset(true);
  DrawUnlit(view, kEffects, stats);
  state.PolygonOffset(false);
}

void GlRenderer::Impl::DrawTransparent(const View& view, bool instancing, Stats& stats) {
  if (!transparent.empty()) {
    transparentOrder.resize(transparent.size());
    for (std::size_t i = 0; i < transparentOrder.size(); ++i) transparentOrder[i] = i;
    std::stable_sort(transparentOrder.begin(), transparentOrder.end(),
                     [&](std::size_t a, std::size_t b) { return transparent[a].depth > transparent[b].depth; });
    state.UseProgram(lit);
    if (instancing) {
      // Far to near still: a run of one mesh is one instanced draw, whose instances blend in their order.
      for (std::size_t at = 0; at < transparentOrder.size();) {
        const int mesh = transparent[transparentOrder[at]].mesh;
        uploads.clear();
        for (; at < transparentOrder.size() && transparent[transparentOrder[at]].mesh == mesh; ++at)
          uploads.push_back(transparent[transparentOrder[at]].instance);
        DrawInstanced(meshes[static_cast<std::size_t>(mesh)], true, uploads.data(), uploads.size(), stats);
      }
    } else {
      for (std::size_t i : transparentOrder) {
        const Mesh& m = meshes[static_cast<std::size_t>(transparent[i].mesh)];
        BindInstances(m, transparentBase + i, false);
        SetInstanceConstants(transparent[i].instance);
        glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr);
        ++stats.drawCalls;
      }
    }
  }

  // World labels face the camera and keep their size in world units.
  BeginUnlit();
  if (font)
    for (const WorldText* label : lookups.labels)
      if (label->isActiveAndEnabled()) GatherWorldLabel(*label, view);
  DrawUnlit(view, kLabels, stats);
}

constexpr float kMaxSignGrowth = 2.5f;  // how far minShortSideShare may enlarge a world label

void GlRenderer::Impl::GatherWorldLabel(const WorldText& label, const View& view) {
  if (label.text.empty() || label.color.a <= 0) return;
  const Transform& t = *label.transform();
  Vector3 p = t.position();
  float depth = Vector3::Dot(p - view.position, view.forward);
  if (depth <= 0 || Vector3::Distance(p, view.position) > view.drawDistance) return;
  Vector3 scale = t.lossyScale();
  glyphs.clear();
  font->Layout(label.text, label.fontSize, label.alignment, {0, 0, 0, 0}, glyphs);
  if (glyphs.empty()) return;
  // A label turned to the camera leans out of the sign it stands on, and what leans behind the sign would be
  // hidden: it is drawn a little nearer the camera, shrunk to keep its size on screen.
  float pull = std::min(kLabelPull, depth * 0.25f);
  float shrink = (depth - pull) / depth;
  p += (view.position - p).Normalized() * pull;
  depth -= pull;
  Vector3 r = view.right * (scale.x * shrink), u = view.up * (scale.y * shrink);
  if (label.minShortSideShare > 0) {
    // A line's height on screen against the least the sign asks for; a far sign grows to it.
    const float linePixels = label.fontSize * std::fabs(scale.y * shrink) * view.pixelsPerUnit / depth;
    const float wanted = label.minShortSideShare * static_cast<float>(std::min(width, height));
    // At most kMaxSignGrowth times: a sign far down the road stays a detail of the distance, not a billboard.
    if (linePixels > 0 && linePixels < wanted) {
      const float grow = std::min(wanted / linePixels, kMaxSignGrowth);
      r = r * grow;
      u = u * grow;
    }
  }
  Rect bounds = ScreenBounds(view, p, r, u);
  if (label.keepOnScreen) {
    // Screen pixels to world units at the label's depth, then the least slide that keeps the box on screen.
    float unitsPerPixel = depth / view.pixelsPerUnit;
    auto slide = [](float lo, float hi, float limit) {
      const float margin = 4;
      if (hi - lo > limit - 2 * margin) return 0.0f;
      if (lo < margin) return margin - lo;
      if (hi > limit - margin) return limit - margin - hi;
      return 0.0f;
    };
    float dx = slide(bounds.xMin(), bounds.xMax(), static_cast<float>(width));
    float dy = slide(bounds.yMin(), bounds.yMax(), static_cast<float>(height));
    p += view.right * (dx * unitsPerPixel) + view.up * (dy * unitsPerPixel);
    bounds.x += dx;
    bounds.y += dy;
  }
  if (label.hideWhenCut && (bounds.xMin() < 0 || bounds.yMin() < 0 || bounds.xMax() > static_cast<float>(width) ||
                            bounds.yMax() > static_cast<float>(height)))
    return;
  worldTexts.push_back({label.gameObject(), label.text, bounds, label.color, true, depth});
  auto corner = [&](float x, float y) { return p + r * x + u * y; };
  if (label.plate.a > 0) {
    Rect box = GlyphBounds(glyphs);
    float padX = label.fontSize * 0.22f, padY = label.fontSize * 0.1f;
    Color plate = label.plate;
    plate.a *= label.color.a;
    Quad(corner(box.xMin() - padX, box.yMin() - padY), corner(box.xMax() + padX, box.yMin() - padY),
         corner(box.xMax() + padX, box.yMax() + padY), corner(box.xMin() - padX, box.yMax() + padY), plate, white);
  }
  if (!drawWorldText) return;
  for (const GlyphQuad& q : glyphs)
    Quad(corner(q.min.x, q.min.y), corner(q.max.x, q.min.y), corner(q.max.x, q.max.y), corner(q.min.x, q.max.y),
         label.color, fontTexture, true, q.uvMin, q.uvMax);
}

// Reads the member `glyphs`, so Layout must have filled it for this label first. The result has
// its origin at the bottom left, y up.
Rect GlRenderer::Impl::ScreenBounds(const View& view, Vector3 origin, Vector3 right, Vector3 up) const {
  // The glyphs' box in layout units, spanned by the label's axes, projected to screen pixels.
  Rect box = GlyphBounds(glyphs);
  // Starts inside out, so the first corner sets both ends.
  Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
  // All four corners are needed, because perspective or a rolled camera can make any of them the
  // outermost.
  for (Vector2 corner : {box.min(), box.max(), Vector2{box.xMin(), box.yMax()}, Vector2{box.xMax(), box.yMin()}}) {
    Vector3 ndc = view.viewProj.TransformPoint(origin + right * corner.x + up * corner.y);
    // Maps -1..1 to pixels: x 0.5 on an 800 pixel wide screen gives 600.
    Vector2 px{(ndc.x + 1) * 0.5f * static_cast<float>(width), (ndc.y + 1) * 0.5f * static_cast<float>(height)};
    lo = {std::min(lo.x, px.x), std::min(lo.y, px.y)};
    hi = {std::max(hi.x, px.x), std::max(hi.y, px.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void GlRenderer::Impl::Composite(bool offscreen, Stats& stats) {
  if (samples > 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneFbo);
    glBlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, sceneW, sceneH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, offscreen ? outFbo : 0);
  state.Viewport(width, height);
  state.DepthTest(false);
  state.Blend(false);
  state.CullFace(false);
  state.UseProgram(blit);
  state.BindTexture(kBlitUnit, sceneColor);
  state.BindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;
}

void GlRenderer::Impl::DrawUi(const Scene& scene, const SpriteLoader& loader, Stats& stats) {
  ui.SetDrawText(drawUiText);
  lookups.Refresh(scene);
  ui.Build(lookups.canvases, {static_cast<float>(width), static_cast<float>(height)}, font.get());
  stats.uiVertices = static_cast<int>(ui.vertices().size());
  if (ui.vertices().empty()) return;
  BeginUnlit();
  for (const UiVertex& v : ui.vertices()) unlitVerts.push_back({{v.position.x, v.position.y, 0}, v.uv, v.color, 0});
  for (std::size_t i = 0; i < ui.batches().size(); ++i) {
    const UiBatch& b = ui.batches()[i];
    GLuint texture = b.texture == UiTexture::Font ? fontTexture : white;
    if (b.texture == UiTexture::Sprite) {
      // A steady UI asks for the same sprites in the same batches each frame: the last frame's answer, if the
      // name is the same, saves hashing it.
      if (uiSprites.size() <= i) uiSprites.resize(i + 1);
      auto& [name, known] = uiSprites[i];
      if (name != *b.sprite || !known) {
        name = *b.sprite;
        known = Sprite(name, loader);
      }
      texture = known;
    }
    PushBatch(texture, b.texture == UiTexture::Font, b.firstVertex, b.vertexCount);
  }
  state.Blend(true);
  state.UseProgram(uiProgram);
  Mat4 ortho = Mat4::Ortho(static_cast<float>(width), static_cast<float>(height));
  uiViewProj.SetMatrix(ortho.data());
  UploadAndDrawUnlit(kUi, stats);
}

void GlRenderer::DrawFrame(const Scene& scene, const Camera* camera) {
  Impl& g = *_impl;
  _stats = {};
  g.worldTexts.clear();
  const QualityLevel& quality = RenderQuality::Instance().current();
  g.EnsureTargets(quality.msaaSamples, quality.resolutionScale, _offscreen);
  g.Clear(camera ? camera->clearColor : Color{0, 0, 0, 1});
  if (camera) {
    Impl::View view = g.ViewOf(*camera, quality, _sun);
    g.Gather(scene, view, quality, _spriteLoader, _stats);
    g.DrawOpaque(view, quality, _stats);
    g.DrawShadowsAndEffects(view, _stats);
    g.DrawTransparent(view, quality.instancing, _stats);
  }
  g.Composite(_offscreen, _stats);
  g.DrawUi(scene, _spriteLoader, _stats);
}

void GlRenderer::SetDrawText(bool ui, bool world) {
  _impl->drawUiText = ui;
  _impl->drawWorldText = world;
}

// UI texts first, then world labels, as of the last DrawFrame. The list is a copy, so it stays
// valid when the next frame is drawn.
std::vector<DrawnText> GlRenderer::drawnTexts() const {
  std::vector<DrawnText> all = _impl->ui.texts();
  all.insert(all.end(), _impl->worldTexts.begin(), _impl->worldTexts.end());
  return all;
}

const std::vector<DrawnButton>& GlRenderer::drawnButtons() const { return _impl->ui.buttons(); }
const std::vector<Rect>& GlRenderer::drawnPanels() const { return _impl->ui.panels(); }

// ============================================================================================================
// [SECTION] targets and read-back
// ============================================================================================================

void GlRenderer::Impl::EnsureTargets(int samplesWanted, float scale, bool offscreen) {
  int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * std::clamp(scale, 0.1f, 1.0f))));
  int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * std::clamp(scale, 0.1f, 1.0f))));
  int s = std::clamp(samplesWanted, 0, maxSamples);
  if (w != sceneW || h != sceneH || s != samples) {
    sceneW = w;
    sceneH = h;
    samples = s;
    if (!sceneFbo) glGenFramebuffers(1, &sceneFbo);
    glDeleteTextures(1, &sceneColor);
    state.ForgetTexture(kBlitUnit);  // the old image, deleted just now
    sceneColor = NewTexture(w, h, GL_RGBA8, GL_RGBA, nullptr, false);
    glDeleteRenderbuffers(1, &sceneDepth);
    glGenRenderbuffers(1, &sceneDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    if (s > 0) {
      if (!msaaFbo) glGenFramebuffers(1, &msaaFbo);
      glDeleteRenderbuffers(1, &msaaColor);
      glDeleteRenderbuffers(1, &msaaDepth);
      glGenRenderbuffers(1, &msaaColor);
      glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, w, h);
      glGenRenderbuffers(1, &msaaDepth);
      glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_DEPTH_COMPONENT24, w, h);
      glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
    }
  }
  if (offscreen && (outW != width || outH != height)) {
    outW = width;
    outH = height;
    if (!outFbo) glGenFramebuffers(1, &outFbo);
    glDeleteRenderbuffers(1, &outColor);
    glGenRenderbuffers(1, &outColor);
    glBindRenderbuffer(GL_RENDERBUFFER, outColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, outFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, outColor);
  }
}

void GlRenderer::Present() {
  // When not offscreen, Composite and DrawUi have already drawn into the window's framebuffer, so
  // there is nothing to copy.
  if (!_offscreen || !_impl->outFbo) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _impl->outFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // The source has the size of the last drawn frame and the destination the current size, so a
  // resize in between stretches the image.
  glBlitFramebuffer(0, 0, _impl->outW, _impl->outH, 0, 0, _impl->width, _impl->height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Reads the last frame as RGBA with the top row first. Returns false when there is no image yet or
// GL reports an error.
bool GlRenderer::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
  width = _offscreen ? _impl->outW : _impl->width;
  height = _offscreen ? _impl->outH : _impl->height;
  // Offscreen sizes stay 0 until the first DrawFrame has made the target.
  if (width <= 0 || height <= 0) return false;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _offscreen ? _impl->outFbo : 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(width * height * 4));
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL keeps an error until it is read, so one left by an earlier call also ends here with false.
  if (glGetError() != GL_NO_ERROR) return false;
  // GL's rows start at the bottom; images start at the top. The scene is opaque.
  rgba.resize(raw.size());
  auto row = static_cast<std::size_t>(width * 4);
  // With a height of 3, output row 0 comes from raw row 2, row 1 from row 1 and row 2 from row 0.
  for (int y = 0; y < height; ++y)
    std::copy_n(raw.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(height - 1 - y) * row), row,
                rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row));
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

}  // namespace gd::gl
