#include "platform/render/Renderer.h"

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"

namespace gd {

void Renderer::SetSharedMaterial(Material* material) {
  _shared = material;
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
      copy.color = color;
    }
    _instance = std::make_unique<Material>(std::move(copy));
  }
  return _instance.get();
}

void Renderer::Awake() {
  if (_shared || _instance || materialName.empty()) return;
  _shared = MaterialLibrary::Instance().Find(materialName);
  if (!_shared)
    Log::Warning("renderer on \"" + gameObject()->name() + "\": no material named \"" + materialName +
                 "\"; drawing with its own colour");
}

}  // namespace gd
