// Draws one of the built-in primitive meshes with the renderer's material or colour.
#pragma once

#include <optional>
#include <string_view>

#include "platform/render/Renderer.h"

namespace gd {

enum class PrimitiveMesh { Cube, Sphere, Cylinder, Capsule, Plane, Quad, Cone };

// "Cube", "Sphere", ... as written in content; nullopt for an unknown name.
std::optional<PrimitiveMesh> ParsePrimitiveMesh(std::string_view name);
std::string_view PrimitiveMeshName(PrimitiveMesh mesh);

class MeshRenderer : public Renderer {
 public:
  PrimitiveMesh mesh = PrimitiveMesh::Cube;
};

}  // namespace gd
