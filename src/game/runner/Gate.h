// A part gate: sells one car part (a kind, a brand, a look, a price and a value) to the runner who runs into it.
// Paid for, the part's value goes to the collected car values, the part model jumps off and flies away and the gate
// sinks; not affordable, the runner is pushed back (the fourth refusal of a level restarts it). While enabled the
// gate shows by colour whether the saved money covers its price, and follows every money change.
#pragma once

#include <string>
#include <vector>

#include "game/base/Hook.h"
#include "game/level/LevelEnums.h"
#include "platform/math/Vector.h"
#include "platform/scene/Component.h"

namespace gd {
class BoxCollider;
class FieldReader;
class GameObject;
class SpriteRenderer;
class Transform;
class WorldText;
}  // namespace gd

namespace game {

class GateObject;
class PlayerCharacter;

class Gate : public gd::Component {
 public:
  // [SECTION] pool and generator
  bool Active() const { return _active; }
  // Raised back up (undoing a burial) and enabled.
  void Activate();
  void Deactivate();
  // Handed out again while still on: raised back up as Activate does; it stays enabled and keeps following the
  // money. Init then sets it up whole.
  void Reuse();
  // Called once per placement, after the generator set showDescription.
  void Init(CarPieceType carPieceType, PieceBrand pieceBrand, game::PieceQuality pieceQuality, float price,
            float value);
  // Blue when the saved money covers the price, else red; follows LevelData::OnMoneyChanged while enabled.
  void SetPriceTag();
  // The brand label: the brand's name with spaces.
  void SetBrandText();

  CarPieceType CurrentCarPieceType() const { return _currentCarPieceType; }
  game::PieceQuality PieceQuality() const { return _pieceQuality; }
  game::PieceBrand PieceBrand() const { return _pieceBrand; }
  float Price() const { return gatePrice; }
  float Value() const { return pieceEffectPercentageValue; }
  // The cell of its section the generator placed it in.
  GatePosition Cell() const { return cell; }
  // The parent of the current look's part models: what flies away on purchase.
  gd::Transform* carPieceHolder() const { return _carPieceHolder; }

  // "LAND_ROVER" -> "LAND ROVER".
  static std::string ParseBrand(game::PieceBrand brand);
  // "$" and the price in its shortest decimal form: "$150", "$99.5".
  static std::string PriceLabel(float price);
  // "+25%", "-10%", "+12.9%".
  static std::string ValueLabel(float value);
  // What a refused gate's tag says for a while: "NEED $250".
  static std::string NeedLabel(float price);
  static constexpr float kNeedFlashSeconds = 1.6f;

  // [SECTION] engine
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnTriggerEnter(gd::Collider* other) override;

  static void Read(Gate& gate, gd::FieldReader& fields);

  // [SECTION] content references
  gd::GameObject* blueTag = nullptr;
  gd::GameObject* redTag = nullptr;
  gd::GameObject* blueGate = nullptr;
  gd::GameObject* redGate = nullptr;
  gd::GameObject* gateElementsHolder = nullptr;  // sinks after a purchase
  std::vector<GateObject*> highQualityGateObjects;
  std::vector<GateObject*> lowQualityGateObjects;
  gd::WorldText* priceText = nullptr;
  gd::WorldText* valueText = nullptr;
  gd::WorldText* descriptionText = nullptr;
  gd::WorldText* brandText = nullptr;
  gd::SpriteRenderer* brandLogo = nullptr;

  // [SECTION] set by Init and the generator
  float gatePrice = 0;
  float pieceEffectPercentageValue = 0;
  bool showDescription = false;
  GatePosition cell = GatePosition::CLOSE_RIGHT;

 private:
  void SetAppearance();
  void DeactivateAllPieces();
  void ActivateCurrentPiece();
  void SetPriceTagText();
  void FlashNeededPrice();
  void SetValueText();
  void SetBrandLogo();
  void Collect();
  void BuryTheGate();
  void PutAtRest(gd::Transform& holder) const;
  const std::vector<GateObject*>& CurrentLook() const;
  void Buy(PlayerCharacter& runner);
  void StopAnimations();

  CarPieceType _currentCarPieceType = CarPieceType::ENGINE;
  game::PieceQuality _pieceQuality = game::PieceQuality::HIGH;
  game::PieceBrand _pieceBrand = game::PieceBrand::ALFA_ROMEO;
  std::string _currencySymbol = "$";
  gd::Transform* _carPieceHolder = nullptr;
  gd::BoxCollider* _boxCollider = nullptr;
  gd::Vector3 originalPos{0, -1.4f, 0};
  gd::Vector3 originalScale{1, 1, 1};
  gd::Vector3 originalRotation{0, 0, 0};
  bool _active = false;
  int _flashes = 0;  // bumped by every tag text, so a flash's end only restores its own
};

}  // namespace game
