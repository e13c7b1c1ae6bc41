// What every drawable component shares: a material (shared, or a copy of its own), a tint colour, and whether it
// casts a blob shadow. The colour drawn is the material's colour times the tint (white without a material).
//
// Material semantics: sharedMaterial() is the material as assigned, which other renderers may use too; material()
// gives this renderer its own copy on first use, so changing it changes only this renderer. Assigning a shared
// material drops the copy.
#pragma once

#include <memory>
#include <string>

#include "platform/render/Material.h"
#include "platform/scene/Component.h"

namespace gd {

class Renderer : public Component {
 public:
  // The material drawn with: the renderer's own copy if it has one, else the shared one (may be nullptr).
  Material* sharedMaterial() const { return _instance ? _instance.get() : _shared; }
  void SetSharedMaterial(Material* material);
  // This renderer's own copy, made on first use from the shared material (a white one when it has none).
  Material* material();
  bool hasOwnMaterial() const { return _instance != nullptr; }

  // The colour drawn: the material's colour times `color`.
  Color drawColor() const;

  // Visible this frame: enabled on an active object.
  bool visible() const { return isActiveAndEnabled(); }

  void Awake() override;

  Color color = Color::White();  // tint; a sprite's or a plain mesh's colour
  bool castShadows = true;
  // The material name from content, looked up in the MaterialLibrary when the renderer wakes if it was not found
  // while reading (materials may load after templates).
  std::string materialName;

 private:
  Material* _shared = nullptr;
  std::unique_ptr<Material> _instance;
};

}  // namespace gd
