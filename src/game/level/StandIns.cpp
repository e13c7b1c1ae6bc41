// Bodies of the stand-in components (see their headers).
#include "game/level/CollectibleBase.h"
#include "game/level/Gate.h"
#include "platform/scene/GameObject.h"

namespace game {

// The flag is set before the object is switched on, so code run by SetActive already finds _active
// true.
void CollectibleBase::Activate() {
  _active = true;
  gameObject()->SetActive(true);
}

void CollectibleBase::Deactivate() {
  _active = false;
  gameObject()->SetActive(false);
}

void Gate::Activate() {
  _active = true;
  gameObject()->SetActive(true);
}

void Gate::Deactivate() {
  _active = false;
  gameObject()->SetActive(false);
}

// Overwrites all five values and leaves _active alone, so a reused gate keeps nothing from its
// last use in these fields.
void Gate::Init(CarPieceType carPieceType, game::PieceBrand pieceBrand, game::PieceQuality pieceQuality, float price,
                float value) {
  _currentCarPieceType = carPieceType;
  _pieceBrand = pieceBrand;
  _pieceQuality = pieceQuality;
  _price = price;
  _value = value;
}

}  // namespace game
