/*
 * Translates primitive meshes to their content names and back through one shared table.
 */
#include "platform/render/MeshRenderer.h"

#include <array>
#include <utility>

namespace gd {
namespace {
// A new PrimitiveMesh value needs a row and a larger size here, and an entry in ReadMeshRenderer's
// own list.
constexpr std::array<std::pair<std::string_view, PrimitiveMesh>, 7> kMeshNames{{
    {"Cube", PrimitiveMesh::Cube},
    {"Sphere", PrimitiveMesh::Sphere},
    {"Cylinder", PrimitiveMesh::Cylinder},
    {"Capsule", PrimitiveMesh::Capsule},
    {"Plane", PrimitiveMesh::Plane},
    {"Quad", PrimitiveMesh::Quad},
    {"Cone", PrimitiveMesh::Cone},
}};
}  // namespace

std::optional<PrimitiveMesh> ParsePrimitiveMesh(std::string_view name) {
  for (auto& [n, m] : kMeshNames)
    if (n == name) return m;
  return std::nullopt;
}

std::string_view PrimitiveMeshName(PrimitiveMesh mesh) {
  for (auto& [n, m] : kMeshNames)
    if (m == mesh) return n;
  // Reached only by a value without a row.
  return "Cube";
}

}  // namespace gd
