// Stand-in for the part gate until the runner folder brings its looks, texts and purchase: it keeps what the
// generator sets. Move it there when it does.
#pragma once

#include "game/level/LevelEnums.h"
#include "platform/scene/Component.h"

namespace game {

class Gate : public gd::Component {
 public:
  bool Active() const { return _active; }
  void Activate();
  void Deactivate();
  void Init(CarPieceType carPieceType, PieceBrand pieceBrand, game::PieceQuality pieceQuality, float price,
            float value);

  CarPieceType CurrentCarPieceType() const { return _currentCarPieceType; }
  game::PieceQuality PieceQuality() const { return _pieceQuality; }
  game::PieceBrand PieceBrand() const { return _pieceBrand; }
  float Price() const { return _price; }
  float Value() const { return _value; }

  bool showDescription = false;  // set by the generator before Init

 private:
  bool _active = false;
  CarPieceType _currentCarPieceType = CarPieceType::ENGINE;
  game::PieceQuality _pieceQuality = game::PieceQuality::HIGH;
  game::PieceBrand _pieceBrand = game::PieceBrand::ALFA_ROMEO;
  float _price = 0;
  float _value = 0;
};

}  // namespace game
