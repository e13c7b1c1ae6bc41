/*
 * Resolves the material a renderer draws with and the colour that results. A private copy wins
 * over the shared material, and Awake looks the shared one up by name when neither is set.
 */
#include "platform/render/Renderer.h"

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"

namespace gd {

void Renderer::SetSharedMaterial(Material* material) {
  _shared = material;
  // sharedMaterial() prefers the copy, so an old one left here would hide the new material.
  _instance.reset();
}

Material* Renderer::material() {
  if (!_instance) {
    Material copy;
    if (_shared) {
      copy = *_shared;
      copy.name += " (Instance)";
    } else {
      copy.name = "Default (Instance)";
    }
    _instance = std::make_unique<Material>(std::move(copy));
  }
  return _instance.get();
}

Color Renderer::drawColor() const {
  const Material* m = sharedMaterial();
  if (!m) return color;
  return {m->color.r * color.r, m->color.g * color.g, m->color.b * color.b, m->color.a * color.a};
}

void Renderer::Awake() {
  if (_shared || _instance || materialName.empty()) return;
  _shared = MaterialLibrary::Instance().Find(materialName);
  if (!_shared)
    Log::Warning("renderer on \"" + gameObject()->name() + "\": no material named \"" + materialName +
                 "\"; drawing with its own colour");
}

}  // namespace gd
