// The enumerations that level construction, the part gates, the car records and the configuration share. Each is
// stored as a 32-bit signed integer; the numbers are part of the content format, so never renumber them.
#pragma once

#include <cstdint>

namespace game {

// The kind of generation request.
enum class GenerationType : std::int32_t {
  NEW = 0,      // a new level (first start, or after a finished level)
  RESTART = 1,  // the same level index again
};

// Starts at 1.
enum class LevelLength : std::int32_t {
  SHORT = 1,
  MEDIUM = 2,
  LONG = 3,
};

// Not consecutive.
enum class LevelDifficulty : std::int32_t {
  EASY = 3,
  MEDIUM = 10,
  HARD = 16,
};

// How the pick-ups of a section are arranged.
enum class CollectiblePatternType : std::int32_t {
  NONE = 0,
  TRIANGLE = 1,
  RECTANGLE = 2,
};

// The cell of a section in which a part gate stands: rows along the track by columns across it.
enum class GatePosition : std::int32_t {
  CLOSE_RIGHT = 0,
  CLOSE_CENTER = 1,
  CLOSE_LEFT = 2,
  MIDDLE_RIGHT = 3,
  MIDDLE_CENTER = 4,
  MIDDLE_LEFT = 5,
  FAR_RIGHT = 6,
  FAR_CENTER = 7,
  FAR_LEFT = 8,
};

// The kind of car part a gate sells.
enum class CarPieceType : std::int32_t {
  ENGINE = 0,
  TRANSMISSION = 1,
  SPEED = 2,
  TURBO = 3,
  INTAKE = 4,
  WEIGHT = 5,
  TYRE = 6,
  NITROUS = 7,
};

// Which of a gate's two looks is shown.
enum class PieceQuality : std::int32_t {
  HIGH = 0,
  LOW = 1,
};

// The brand printed on a gate and matched to a logo.
enum class PieceBrand : std::int32_t {
  ALFA_ROMEO = 0,
  ASTON_MARTIN = 1,
  AUDI = 2,
  BENTLEY = 3,
  BMW = 4,
  BUGATTI = 5,
  CADILLAC = 6,
  CHEVROLET = 7,
  CHRYSLER = 8,
  CITROEN = 9,
  DACIA = 10,
  DODGE = 11,
  FERRARI = 12,
  FIAT = 13,
  FORD = 14,
  HONDA = 15,
  HYUNDAI = 16,
  JAGUAR = 17,
  JEEP = 18,
  KIA = 19,
  LADA = 20,
  LAMBORGHINI = 21,
  LAND_ROVER = 22,
  LEXUS = 23,
  MASERATI = 24,
  MAZDA = 25,
  MCLAREN = 26,
  MERCEDES = 27,
  NISSAN = 28,
  OPEL = 29,
  PEUGEOT = 30,
  PORSCHE = 31,
  RENAULT = 32,
  ROLLS_ROYCE = 33,
  SEAT = 34,
  SKODA = 35,
  TOYOTA = 36,
  VOLKSWAGEN = 37,
  VOLVO = 38,
  KOENIGSEGG = 39,
  TESLA = 40,
  VESPA = 41,
};

}  // namespace game
