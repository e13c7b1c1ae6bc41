// Content names and fields of the render components.
#include <algorithm>

#include "platform/render/Animator.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/ComponentRegistry.h"

namespace gd {
namespace {

// Checks the value only when Read reports one, so a default already in `out` is left alone. The
// negated comparison also rejects NaN, which `out <= 0` would let through.
void ReadPositive(FieldReader& f, std::string_view key, float& out, float fallback) {
  if (f.Read(key, out) && !(out > 0)) {
    f.Error(key, "expected a number above 0");
    out = fallback;
  }
}

// Fields common to the mesh, sprite and line readers. The material name is looked up once, here,
// so the library must already hold the material; one added later is not picked up by this read.
void ReadRenderer(Renderer& r, FieldReader& f) {
  f.Read("color", r.color);
  f.Read("castShadows", r.castShadows);
  if (f.Read("material", r.materialName)) r.SetSharedMaterial(MaterialLibrary::Instance().Find(r.materialName));
}

void ReadCamera(Camera& c, FieldReader& f) {
  // Both ends are excluded: at 0 the view has no extent to divide by, and towards 180 the tangent
  // of the half angle grows without bound.
  if (f.Read("fieldOfView", c.fieldOfView) && !(c.fieldOfView > 0 && c.fieldOfView < 180)) {
    f.Error("fieldOfView", "expected degrees above 0 and below 180");
    c.fieldOfView = 60;
  }
  ReadPositive(f, "near", c.nearClip, 0.3f);
  // Must follow near, which ReadPositive has already corrected. With near 5, a far of 2 is
  // reported and becomes 1005.
  if (f.Read("far", c.farClip) && !(c.farClip > c.nearClip)) {
    f.Error("far", "expected a distance beyond near");
    c.farClip = c.nearClip + 1000;
  }
  f.Read("clearColor", c.clearColor);
  // 0 is accepted because DrawnFieldOfView takes it as the switch that turns widening off.
  if (f.Read("keepWidthFromAspect", c.keepWidthFromAspect) && c.keepWidthFromAspect < 0) {
    f.Error("keepWidthFromAspect", "expected a width-to-height ratio above 0, or 0 for none");
    c.keepWidthFromAspect = 0;
  }
}

void ReadMeshRenderer(MeshRenderer& m, FieldReader& f) {
  ReadRenderer(m, f);
  // These names repeat kMeshNames in MeshRenderer.cpp; keep the two lists in step.
  f.ReadEnum<PrimitiveMesh>("mesh", m.mesh,
                            {{"Cube", PrimitiveMesh::Cube},
                             {"Sphere", PrimitiveMesh::Sphere},
                             {"Cylinder", PrimitiveMesh::Cylinder},
                             {"Capsule", PrimitiveMesh::Capsule},
                             {"Plane", PrimitiveMesh::Plane},
                             {"Quad", PrimitiveMesh::Quad},
                             {"Cone", PrimitiveMesh::Cone}});
}

void ReadSpriteRenderer(SpriteRenderer& s, FieldReader& f) {
  ReadRenderer(s, f);
  f.Read("sprite", s.sprite);
  if (f.Read("size", s.size) && (s.size.x < 0 || s.size.y < 0)) {
    f.Error("size", "expected a width and height of 0 or more");
    // Raises only the negative side, so (-1, 2) becomes (0, 2).
    s.size = {std::max(s.size.x, 0.0f), std::max(s.size.y, 0.0f)};
  }
  f.Read("flipX", s.flipX);
  f.Read("flipY", s.flipY);
  f.Read("sortingOrder", s.sortingOrder);
}

void ReadLineRenderer(LineRenderer& l, FieldReader& f) {
  ReadRenderer(l, f);
  // Read into a local first, so the line's points are replaced only when the read succeeds.
  std::vector<Vector3> points;
  if (f.Read("points", points)) l.SetPositions(std::move(points));
  if (f.Read("width", l.width) && l.width < 0) {
    f.Error("width", "expected 0 or more");
    l.width = 0;
  }
  f.Read("useWorldSpace", l.useWorldSpace);
  f.Read("loop", l.loop);
}

void ReadParticleEffect(ParticleEffect& p, FieldReader& f) {
  // Update wraps a looping effect's time with fmod by duration, which needs a divisor above 0.
  ReadPositive(f, "duration", p.duration, 1);
  f.Read("loop", p.loop);
  f.Read("playOnAwake", p.playOnAwake);
  f.Read("color", p.color);
  // A rate of 0 is valid: the effect then shows only bursts made through Emit.
  if (f.Read("emissionRate", p.emissionRate) && p.emissionRate < 0) {
    f.Error("emissionRate", "expected 0 or more particles a second");
    p.emissionRate = 0;
  }
  // A particle with no lifetime would be erased by the first Update after it was emitted.
  ReadPositive(f, "lifetime", p.lifetime, 1);
  if (f.Read("maxParticles", p.maxParticles) && p.maxParticles < 0) {
    f.Error("maxParticles", "expected 0 or more");
    p.maxParticles = 0;
  }
}

// "parameters": {"IsRunning": false, "Speed": 0.5, "Gear": 1, "Jump": "trigger"}
void ReadAnimator(Animator& a, FieldReader& f) {
  if (const nlohmann::json* params = f.Raw("parameters")) {
    if (!params->is_object()) {
      f.Error("parameters", "expected an object of parameter names to defaults");
    } else {
      for (auto& [name, v] : params->items()) {
        // The order of these tests matters: is_number is also true for integers, so the integer
        // test must come first. A default of 1 declares an Int and 1.0 a Float, and a later
        // SetFloat on the Int would only log a warning. A bad entry is reported and skipped, and
        // the rest still load.
        if (v.is_boolean())
          a.AddParameter(name, AnimatorParameterType::Bool, v.get<bool>() ? 1 : 0);
        else if (v.is_number_integer())
          a.AddParameter(name, AnimatorParameterType::Int, v.get<double>());
        else if (v.is_number())
          a.AddParameter(name, AnimatorParameterType::Float, v.get<double>());
        else if (v == "trigger")
          a.AddParameter(name, AnimatorParameterType::Trigger, 0);
        else
          f.Error("parameters", "\"" + name + "\": expected true / false, a number or \"trigger\"");
      }
    }
  }
  // Passes the pointer member itself, so the reader can fill it in; rig() derives the transform
  // from it on each call.
  f.ReadRef("rig", a.rigObjectSlot());
  f.Read("rigEnabled", a.rigEnabled);
  // Out-of-range weights are not clamped to the nearer end: both -0.5 and 1.5 become 1.
  if (f.Read("rigWeight", a.rigWeight) && !(a.rigWeight >= 0 && a.rigWeight <= 1)) {
    f.Error("rigWeight", "expected a number from 0 to 1");
    a.rigWeight = 1;
  }
  // Negative speeds become 0, which stops the time passed to onAnimate but not the calls.
  if (f.Read("speed", a.speed) && a.speed < 0) {
    f.Error("speed", "expected 0 or more");
    a.speed = 0;
  }
}

}  // namespace

// Ties each content name to its component type and field reader. The strings are what content
// files spell out, so renaming one breaks the content that uses it.
void RegisterRenderComponents(ComponentRegistry& registry) {
  registry.Register<Camera>("Camera", ReadCamera);
  registry.Register<MeshRenderer>("MeshRenderer", ReadMeshRenderer);
  registry.Register<SpriteRenderer>("SpriteRenderer", ReadSpriteRenderer);
  registry.Register<LineRenderer>("LineRenderer", ReadLineRenderer);
  registry.Register<ParticleEffect>("ParticleEffect", ReadParticleEffect);
  registry.Register<Animator>("Animator", ReadAnimator);
  // Has no fields, hence no reader.
  registry.Register<BlobShadow>("BlobShadow");
}

}  // namespace gd
