/*
 * Keeps one program-wide list of materials, searched linearly by name.
 */
#include "platform/render/Material.h"

namespace gd {

MaterialLibrary& MaterialLibrary::Instance() {
  static MaterialLibrary library;
  return library;
}

Material* MaterialLibrary::Add(Material material) {
  if (Material* existing = Find(material.name)) {
    *existing = std::move(material);
    return existing;
  }
  // Growing a deque at its end leaves existing elements in place, so pointers handed out earlier
  // stay valid.
  _materials.push_back(std::move(material));
  return &_materials.back();
}

Material* MaterialLibrary::Find(std::string_view name) {
  for (Material& m : _materials)
    if (m.name == name) return &m;
  return nullptr;
}

}  // namespace gd
