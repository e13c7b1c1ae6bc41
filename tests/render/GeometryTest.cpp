// Primitive meshes, the camera matrices and the blob-shadow rule of the GL backend.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/Mat4.h"
#include "platform/render/gl/Meshes.h"
#include "platform/scene/GameObject.h"

namespace gd::gl {
namespace {

TEST(Meshes, SizesAsContentIsAuthoredFor) {
  struct Case {
    PrimitiveMesh mesh;
    Vector3 min, max;
  };
  const Case cases[] = {
      {PrimitiveMesh::Cube, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {PrimitiveMesh::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {PrimitiveMesh::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {PrimitiveMesh::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {PrimitiveMesh::Cone, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {PrimitiveMesh::Plane, {-5, 0, -5}, {5, 0, 5}},
      {PrimitiveMesh::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
  };
  for (const Case& c : cases) {
    MeshData m = BuildMesh(c.mesh);
    SCOPED_TRACE(std::string(PrimitiveMeshName(c.mesh)));
    for (float Vector3::*axis : {&Vector3::x, &Vector3::y, &Vector3::z}) {
      EXPECT_NEAR(m.boundsMin.*axis, c.min.*axis, 1e-3f);
      EXPECT_NEAR(m.boundsMax.*axis, c.max.*axis, 1e-3f);
    }
    ASSERT_FALSE(m.indices.empty());
    EXPECT_EQ(m.indices.size() % 3, 0u);
    for (std::uint16_t i : m.indices) ASSERT_LT(i, m.vertices.size());
    for (const auto& v : m.vertices) EXPECT_NEAR(v.normal.Magnitude(), 1, 1e-4f);
  }
}

// Closed meshes are convex around the origin: every triangle must wind as front faces do (its cross product
// pointing inwards in this left-handed world), or back-face culling would hide the outside.
TEST(Meshes, ClosedMeshesWindFrontFacesOutwards) {
  for (PrimitiveMesh mesh : {PrimitiveMesh::Cube, PrimitiveMesh::Sphere, PrimitiveMesh::Cylinder,
                             PrimitiveMesh::Capsule, PrimitiveMesh::Cone}) {
    MeshData m = BuildMesh(mesh, 12);
    SCOPED_TRACE(std::string(PrimitiveMeshName(mesh)));
    EXPECT_FALSE(m.doubleSided);
    int wrong = 0;
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
      Vector3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
              c = m.vertices[m.indices[t + 2]].position;
      Vector3 cross = Vector3::Cross(b - a, c - a);
      if (cross.Magnitude() < 1e-9f) continue;
      if (Vector3::Dot(cross, (a + b + c) / 3) >= 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
  }
  EXPECT_TRUE(BuildMesh(PrimitiveMesh::Plane).doubleSided);
  EXPECT_TRUE(BuildMesh(PrimitiveMesh::Quad).doubleSided);
}

// The GL matrices must put a world point on the same pixel as the engine's camera does (the game hit-tests and
// places UI with the camera; the picture must agree).
TEST(CameraMatrices, ProjectLikeTheEngineCamera) {
  Engine engine;
  GameObject* o = engine.scene().CreateObject("Camera");
  auto* cam = o->AddComponent<Camera>();
  cam->fieldOfView = 50;
  cam->nearClip = 0.5f;
  cam->farClip = 300;
  o->transform().SetPosition({3, 8, -15});
  o->transform().SetEulerAngles({25, -20, 5});
  Vector2 screen{540, 960};
  Mat4 viewProj = Mat4::Perspective(cam->fieldOfView, screen.x / screen.y, cam->nearClip, cam->farClip) *
                  Mat4::View(o->transform().position(), o->transform().rotation());
  for (Vector3 world : {Vector3{0, 0, 0}, Vector3{-4, 1, 20}, Vector3{6, -2, 60}}) {
    Vector3 expected = cam->WorldToScreenPoint(world, screen);
    Vector3 ndc = viewProj.TransformPoint(world);
    EXPECT_NEAR((ndc.x + 1) * 0.5f * screen.x, expected.x, 0.05f);
    EXPECT_NEAR((ndc.y + 1) * 0.5f * screen.y, expected.y, 0.05f);
    EXPECT_GT(ndc.z, -1);
    EXPECT_LT(ndc.z, 1);
  }
  // Depth runs from -1 at the near plane to 1 at the far plane.
  Vector3 fwd = o->transform().forward(), p = o->transform().position();
  EXPECT_NEAR(viewProj.TransformPoint(p + fwd * 0.5f).z, -1, 1e-3f);
  EXPECT_NEAR(viewProj.TransformPoint(p + fwd * 300.0f).z, 1, 1e-3f);
}

TEST(CameraMatrices, ModelMatrixPlacesScaledRotatedPoints) {
  Quaternion q = Quaternion::Euler(0, 90, 0);
  Mat4 m = Mat4::TRS({1, 2, 3}, q, {2, 1, 1});
  Vector3 p = m.TransformPoint({1, 0, 0});  // x scaled to 2, then turned onto -z
  Vector3 expected = Vector3{1, 2, 3} + q * Vector3{2, 0, 0};
  EXPECT_NEAR(p.x, expected.x, 1e-5f);
  EXPECT_NEAR(p.y, expected.y, 1e-5f);
  EXPECT_NEAR(p.z, expected.z, 1e-5f);
}

// The shadow is the content's choice: a tag the game happens to use means nothing to the renderer.
TEST(BlobShadows, GoUnderObjectsWithTheSettingOnOnly) {
  Engine engine;
  GameObject* runner = engine.scene().CreateObject("Runner");
  runner->SetTag("Player");
  EXPECT_FALSE(CastsBlobShadow(*runner));
  BlobShadow* shadow = runner->AddComponent<BlobShadow>();
  EXPECT_TRUE(CastsBlobShadow(*runner));
  shadow->SetEnabled(false);
  EXPECT_FALSE(CastsBlobShadow(*runner));
}

}  // namespace
}  // namespace gd::gl
