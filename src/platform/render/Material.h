// Plain surface data shared by renderers, and the library that finds materials by name.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "platform/math/Vector.h"

namespace gd {

struct Material {
  Material() = default;
  Material(std::string name_, Color color_) : name(std::move(name_)), color(color_) {}

  std::string name;
  Color color = Color::White();
  std::string texture;              // texture or sprite name; empty for a plain colour
  Color emission = Color::Black();  // added to the lit colour; black is none
};

// Owns every named material for the life of the program; addresses are stable, so renderers keep plain pointers.
class MaterialLibrary {
 public:
  static MaterialLibrary& Instance();

  // Adds a material, or replaces the values of the one with the same name (pointers to it stay valid).
  Material* Add(Material material);
  // The first material with exactly this name, or nullptr.
  Material* Find(std::string_view name);
  std::size_t size() const { return _materials.size(); }
  // Forgets every material; only for a fresh start (tests, a content reload), when no renderer points at one.
  void Clear() { _materials.clear(); }

 private:
  std::deque<Material> _materials;
};

}  // namespace gd
