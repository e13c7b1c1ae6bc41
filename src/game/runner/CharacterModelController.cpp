/*
 * Reads two lists of object references from the content and switches between the character's two
 * models. The selection becomes a flag and the flag an index, which addresses both lists, so a
 * model and its rig root must stand at the same position. Awake fetches the animator; a switch
 * without one still changes the visible model.
 */
#include "game/runner/CharacterModelController.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/render/Animator.h"
#include "platform/scene/FieldReader.h"
#include "platform/scene/GameObject.h"

namespace game {
namespace {

// A list of object paths; each entry is read like a single reference so errors name its index.
void ReadObjectList(gd::FieldReader& fields, std::string_view key, std::vector<gd::GameObject*>& out) {
  const nlohmann::json* list = fields.Raw(key);
  if (!list) return;
  if (!list->is_array()) {
    fields.Error(key, "expected an array of object paths");
    return;
  }
  // Sizing first gives each entry its own slot, preset to nullptr, which stays in place during the
  // loop.
  out.assign(list->size(), nullptr);
  std::string where = fields.Where("");  // "<file>: <json path>."
  // For "a.json: x.y." this drops 6 + 2 characters in front and the final dot, leaving "x.y".
  std::string path = where.substr(fields.file().size() + 2, where.size() - fields.file().size() - 3);
  for (std::size_t i = 0; i < list->size(); ++i) {
    std::string item = std::string(key) + "[" + std::to_string(i) + "]";
    nlohmann::json entry = {{item, (*list)[i]}};
    fields.Element(entry, path).ReadRef(item, out[i]);
  }
}

}  // namespace

void CharacterModelController::Read(CharacterModelController& controller, gd::FieldReader& fields) {
  ReadObjectList(fields, "avatars", controller.avatars);
  ReadObjectList(fields, "models", controller.models);
}

void CharacterModelController::Awake() { _modelAnimator = GetComponent<gd::Animator>(); }

void CharacterModelController::SetCharacterModel(int select) {
  _toggled = select > 0;
  Toggle();
}

void CharacterModelController::Toggle() {
  std::size_t i = _toggled ? 1 : 0;
  std::size_t j = 1 - i;
  // Checked before either model changes, so a refused switch leaves the old one showing.
  if (models.size() < 2 || !models[i] || !models[j]) {
    gd::Log::Error("CharacterModelController: \"models\" needs two model objects; set both on the character");
    return;
  }
  models[i]->SetActive(true);
  models[j]->SetActive(false);
  if (_modelAnimator && i < avatars.size() && avatars[i]) _modelAnimator->SetRig(&avatars[i]->transform());
}

}  // namespace game
