/*
 * Generates the vertices, indices and bounds of a primitive on the CPU. BuildMesh picks the shape
 * and hands a Builder to the helpers, which append to one shared MeshData: flat faces go in
 * directly, round bodies as a profile spun around y, with flat ends added as caps. Winding is not
 * left to the helpers: the Builder orders each triangle from an outward direction, so they may
 * list corners either way round. The bounds come last, from the finished vertices.
 */
#include "platform/render/gl/Meshes.h"

#include <algorithm>
#include <cmath>

namespace gd::gl {
namespace {

class Builder {
 public:
  // Keeps a reference, so the MeshData must outlive the builder.
  explicit Builder(MeshData& out) : _out(out) {}

  // Returns the new vertex's index. Indices have 16 bits, so a mesh has to stay within 65536
  // vertices; a sphere of 24 segments uses 15 rings of 25, or 375.
  std::uint16_t Vertex(Vector3 p, Vector3 n) {
    _out.vertices.push_back({p, n.Normalized()});
    return static_cast<std::uint16_t>(_out.vertices.size() - 1);
  }
  // One triangle, wound so that it faces along `outward` (see the header).
  void Triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c, Vector3 outward) {
    const auto& v = _out.vertices;
    Vector3 cross = Vector3::Cross(v[b].position - v[a].position, v[c].position - v[a].position);
    // The cross product must point against `outward`; swapping two corners reverses it.
    if (Vector3::Dot(cross, outward) > 0) std::swap(b, c);
    _out.indices.insert(_out.indices.end(), {a, b, c});
  }
  // Facing along the sum of its vertex normals.
  void Triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    const auto& v = _out.vertices;
    Triangle(a, b, c, v[a].normal + v[b].normal + v[c].normal);
  }
  // A quad a-b-c-d around its edge; the outward side is taken from the vertex normals.
  void Quad(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
    const auto& v = _out.vertices;
    Vector3 n = v[a].normal + v[b].normal + v[c].normal + v[d].normal;
    // Both halves share the a-c diagonal and the same summed normal, so they face the same way.
    Triangle(a, b, c, n);
    Triangle(a, c, d, n);
  }

 private:
  MeshData& _out;
};

// Each face gets four vertices of its own, 24 in all, because a corner shared by three faces could
// hold only one normal.
void Box(Builder& b) {
  const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (Vector3 n : normals) {
    // Two axes across the face.
    Vector3 u = std::fabs(n.y) > 0.5f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
    Vector3 w = Vector3::Cross(n, u);
    Vector3 c = n * 0.5f;
    // The order in which the four calls below run is unspecified, but each returns the index of
    // its own vertex, so the quad stays correct.
    auto p = [&](float su, float sw) { return b.Vertex(c + u * (0.5f * su) + w * (0.5f * sw), n); };
    b.Quad(p(-1, -1), p(1, -1), p(1, 1), p(-1, 1));
  }
}

// A surface of revolution around y: `profile` gives (radius, y) from bottom to top with the normal's (r, y) parts.
struct ProfilePoint {
  float radius, y, normalR, normalY;
};

// Makes one ring of vertices per profile point and joins neighbouring rings with quads. The
// profile's normals are turned around y along with the positions.
void Lathe(Builder& b, const std::vector<ProfilePoint>& profile, int segments) {
  std::vector<std::vector<std::uint16_t>> rings;
  for (const ProfilePoint& p : profile) {
    std::vector<std::uint16_t> ring;
    // Runs to `segments` inclusive: the last vertex repeats the first position, so the joining
    // loop can use i + 1 without wrapping.
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      float cx = std::cos(a), cz = std::sin(a);
      ring.push_back(b.Vertex({cx * p.radius, p.y, cz * p.radius}, {cx * p.normalR, p.normalY, cz * p.normalR}));
    }
    rings.push_back(std::move(ring));
  }
  for (std::size_t r = 0; r + 1 < rings.size(); ++r)
    for (int s = 0; s < segments; ++s) {
      auto i = static_cast<std::size_t>(s);
      std::uint16_t a = rings[r][i], c = rings[r][i + 1], d = rings[r + 1][i + 1], e = rings[r + 1][i];
      const ProfilePoint& lo = profile[r];
      const ProfilePoint& hi = profile[r + 1];
      // Two neighbouring points on the axis enclose no surface. The tolerance is there because
      // cos(pi / 2) in floats need not be exactly zero.
      if (lo.radius <= 1e-6f && hi.radius <= 1e-6f) continue;
      // Degenerate quads at the poles become triangles.
      if (lo.radius <= 1e-6f) {
        b.Triangle(a, d, e);
      } else if (hi.radius <= 1e-6f) {
        b.Triangle(a, c, d);
      } else {
        b.Quad(a, c, d, e);
      }
    }
}

// A flat disc as a fan around a centre vertex. It has its own edge vertices, since the side's ring
// at the same place carries normals pointing outwards instead of along y.
void Cap(Builder& b, float y, float radius, float normalY, int segments) {
  std::uint16_t centre = b.Vertex({0, y, 0}, {0, normalY, 0});
  std::vector<std::uint16_t> edge;
  for (int s = 0; s <= segments; ++s) {
    float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
    edge.push_back(b.Vertex({std::cos(a) * radius, y, std::sin(a) * radius}, {0, normalY, 0}));
  }
  for (int s = 0; s < segments; ++s)
    b.Triangle(centre, edge[static_cast<std::size_t>(s)], edge[static_cast<std::size_t>(s + 1)], {0, normalY, 0});
}

std::vector<ProfilePoint> Hemisphere(float radius, float centreY, bool top, int steps) {
  std::vector<ProfilePoint> out;
  for (int i = 0; i <= steps; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(steps);  // 0 at the equator
    float phi = t * kPi * 0.5f;
    float r = std::cos(phi), y = std::sin(phi);
    out.push_back({radius * r, centreY + (top ? y : -y) * radius, r, top ? y : -y});
  }
  // The points are made from the equator to the pole; the lower half is reversed so that its
  // profile still runs from bottom to top.
  if (!top) std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace

MeshData BuildMesh(PrimitiveMesh mesh, int segments) {
  segments = std::max(segments, 3);
  MeshData out;
  Builder b(out);
  int rings = std::max(segments / 2, 2);
  switch (mesh) {
    case PrimitiveMesh::Cube:
      Box(b);
      break;
    case PrimitiveMesh::Sphere: {
      std::vector<ProfilePoint> profile = Hemisphere(0.5f, 0, false, rings / 2 + 1);
      std::vector<ProfilePoint> top = Hemisphere(0.5f, 0, true, rings / 2 + 1);
      // Leaves out the top half's first point, the equator that the bottom half already ends with.
      profile.insert(profile.end(), top.begin() + 1, top.end());
      Lathe(b, profile, segments);
      break;
    }
    case PrimitiveMesh::Cylinder:
      Lathe(b, {{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}}, segments);
      Cap(b, 1, 0.5f, 1, segments);
      Cap(b, -1, 0.5f, -1, segments);
      break;
    case PrimitiveMesh::Capsule: {
      std::vector<ProfilePoint> profile = Hemisphere(0.5f, -0.5f, false, rings / 2 + 1);
      std::vector<ProfilePoint> top = Hemisphere(0.5f, 0.5f, true, rings / 2 + 1);
      // Keeps both equators: they lie at y = -0.5 and y = 0.5, and the quads between them form the
      // straight side.
      profile.insert(profile.end(), top.begin(), top.end());
      Lathe(b, profile, segments);
      break;
    }
    case PrimitiveMesh::Cone: {
      // The side's normal leans up by the slope: radius 0.5 over height 1.
      float len = std::sqrt(1 + 0.25f);
      // The side runs along (-0.5, 1) in (radius, y), and (1, 0.5) is perpendicular to it; divided
      // by 1.118 that gives a normal of about (0.894, 0.447).
      Lathe(b, {{0.5f, -0.5f, 1 / len, 0.5f / len}, {0, 0.5f, 1 / len, 0.5f / len}}, segments);
      Cap(b, -0.5f, 0.5f, -1, segments);
      break;
    }
    case PrimitiveMesh::Plane: {
      Vector3 n{0, 1, 0};
      b.Quad(b.Vertex({-5, 0, -5}, n), b.Vertex({5, 0, -5}, n), b.Vertex({5, 0, 5}, n), b.Vertex({-5, 0, 5}, n));
      out.doubleSided = true;
      break;
    }
    case PrimitiveMesh::Quad: {
      Vector3 n{0, 0, -1};
      b.Quad(b.Vertex({-0.5f, -0.5f, 0}, n), b.Vertex({0.5f, -0.5f, 0}, n), b.Vertex({0.5f, 0.5f, 0}, n),
             b.Vertex({-0.5f, 0.5f, 0}, n));
      out.doubleSided = true;
      break;
    }
  }
  if (!out.vertices.empty()) {
    // Starts from a real vertex rather than zero, so the box does not take in the origin unless
    // the mesh reaches it.
    out.boundsMin = out.boundsMax = out.vertices[0].position;
    for (const auto& v : out.vertices) {
      out.boundsMin = {std::min(out.boundsMin.x, v.position.x), std::min(out.boundsMin.y, v.position.y),
                       std::min(out.boundsMin.z, v.position.z)};
      out.boundsMax = {std::max(out.boundsMax.x, v.position.x), std::max(out.boundsMax.y, v.position.y),
                       std::max(out.boundsMax.z, v.position.z)};
    }
  }
  return out;
}

}  // namespace gd::gl
