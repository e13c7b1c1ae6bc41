/*
 * Ties the type name used in content to the camera component and fills its two editor fields by
 * name.
 */
#include "game/camera/CameraComponents.h"

#include "game/camera/CameraFollow.h"

namespace game {

void RegisterCameraComponents(gd::ComponentRegistry& registry) {
  registry.Register<CameraFollow>("CameraFollow", [](CameraFollow& camera, gd::FieldReader& fields) {
    fields.Read("sharpness", camera.sharpness);
    fields.ReadRef("player", camera.player);
  });
}

}  // namespace game
