// The built-in primitive meshes as vertex data (position, normal) and 16-bit indices, with the sizes content is
// authored for: Cube 1 x 1 x 1, Sphere 1 across, Cylinder and Capsule 1 across and 2 tall, Plane 10 x 10 facing +y,
// Quad 1 x 1 facing -z, Cone 1 across and 1 tall (apex up). All are centred on the origin.
//
// Triangles wind counter-clockwise as seen from outside, which in this left-handed world (x right, y up,
// z forward) means cross(b - a, c - a) points against the outward normal.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Vector.h"
#include "platform/render/MeshRenderer.h"

namespace gd::gl {

struct MeshData {
  struct Vertex {
    Vector3 position;
    Vector3 normal;
  };
  std::vector<Vertex> vertices;
  std::vector<std::uint16_t> indices;
  bool doubleSided = false;  // flat meshes (plane, quad) are seen from both sides
  Vector3 boundsMin, boundsMax;
};

// `segments` is the number of steps around round meshes (at least 3).
MeshData BuildMesh(PrimitiveMesh mesh, int segments = 24);

}  // namespace gd::gl
