// The enumerations that level construction, the part gates, the car records and the configuration share. Each is
// stored as a 32-bit signed integer; the numbers are part of the content format, so never renumber them.
//
// Each enumeration is one list of V(NAME, number). GD_LEVEL_ENUM makes from it both the enumeration and its table
// of names, `Names(E{})` (for log lines and for content that writes a value by name), so each value is written once.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

namespace game {

template <class E>
using EnumName = std::pair<std::string_view, E>;

#define GD_ENUM_VALUE(name, number) name = number,
#define GD_ENUM_NAME(name, number) EnumName<E>{#name, E::name},
#define GD_LEVEL_ENUM(Type, VALUES)                                 \
  enum class Type : std::int32_t { VALUES(GD_ENUM_VALUE) };         \
  struct Type##Names {                                              \
    using E = Type;                                                 \
    static constexpr EnumName<E> list[] = {VALUES(GD_ENUM_NAME)};   \
  };                                                                \
  constexpr std::span<const EnumName<Type>> Names(Type) { return Type##Names::list; }

// The kind of generation request.
#define GD_GENERATION_TYPE(V)                                          \
  V(NEW, 0) /* a new level (first start, or after a finished level) */ \
  V(RESTART, 1) /* the same level index again */
GD_LEVEL_ENUM(GenerationType, GD_GENERATION_TYPE)

// Starts at 1.
#define GD_LEVEL_LENGTH(V) \
  V(SHORT, 1)              \
  V(MEDIUM, 2)             \
  V(LONG, 3)
GD_LEVEL_ENUM(LevelLength, GD_LEVEL_LENGTH)

// Not consecutive.
#define GD_LEVEL_DIFFICULTY(V) \
  V(EASY, 3)                   \
  V(MEDIUM, 10)                \
  V(HARD, 16)
GD_LEVEL_ENUM(LevelDifficulty, GD_LEVEL_DIFFICULTY)

// How the pick-ups of a section are arranged.
#define GD_COLLECTIBLE_PATTERN_TYPE(V) \
  V(NONE, 0)                           \
  V(TRIANGLE, 1)                       \
  V(RECTANGLE, 2)
GD_LEVEL_ENUM(CollectiblePatternType, GD_COLLECTIBLE_PATTERN_TYPE)

// The cell of a section in which a part gate stands: rows along the track by columns across it.
#define GD_GATE_POSITION(V) \
  V(CLOSE_RIGHT, 0)         \
  V(CLOSE_CENTER, 1)        \
  V(CLOSE_LEFT, 2)          \
  V(MIDDLE_RIGHT, 3)        \
  V(MIDDLE_CENTER, 4)       \
  V(MIDDLE_LEFT, 5)         \
  V(FAR_RIGHT, 6)           \
  V(FAR_CENTER, 7)          \
  V(FAR_LEFT, 8)
GD_LEVEL_ENUM(GatePosition, GD_GATE_POSITION)

// The kind of car part a gate sells.
#define GD_CAR_PIECE_TYPE(V) \
  V(ENGINE, 0)               \
  V(TRANSMISSION, 1)         \
  V(SPEED, 2)                \
  V(TURBO, 3)                \
  V(INTAKE, 4)               \
  V(WEIGHT, 5)               \
  V(TYRE, 6)                 \
  V(NITROUS, 7)
GD_LEVEL_ENUM(CarPieceType, GD_CAR_PIECE_TYPE)

// Which of a gate's two looks is shown.
#define GD_PIECE_QUALITY(V) \
  V(HIGH, 0)                \
  V(LOW, 1)
GD_LEVEL_ENUM(PieceQuality, GD_PIECE_QUALITY)

// The brand printed on a gate and matched to a logo.
#define GD_PIECE_BRAND(V) \
  V(ALFA_ROMEO, 0)        \
  V(ASTON_MARTIN, 1)      \
  V(AUDI, 2)              \
  V(BENTLEY, 3)           \
  V(BMW, 4)               \
  V(BUGATTI, 5)           \
  V(CADILLAC, 6)          \
  V(CHEVROLET, 7)         \
  V(CHRYSLER, 8)          \
  V(CITROEN, 9)           \
  V(DACIA, 10)            \
  V(DODGE, 11)            \
  V(FERRARI, 12)          \
  V(FIAT, 13)             \
  V(FORD, 14)             \
  V(HONDA, 15)            \
  V(HYUNDAI, 16)          \
  V(JAGUAR, 17)           \
  V(JEEP, 18)             \
  V(KIA, 19)              \
  V(LADA, 20)             \
  V(LAMBORGHINI, 21)      \
  V(LAND_ROVER, 22)       \
  V(LEXUS, 23)            \
  V(MASERATI, 24)         \
  V(MAZDA, 25)            \
  V(MCLAREN, 26)          \
  V(MERCEDES, 27)         \
  V(NISSAN, 28)           \
  V(OPEL, 29)             \
  V(PEUGEOT, 30)          \
  V(PORSCHE, 31)          \
  V(RENAULT, 32)          \
  V(ROLLS_ROYCE, 33)      \
  V(SEAT, 34)             \
  V(SKODA, 35)            \
  V(TOYOTA, 36)           \
  V(VOLKSWAGEN, 37)       \
  V(VOLVO, 38)            \
  V(KOENIGSEGG, 39)       \
  V(TESLA, 40)            \
  V(VESPA, 41)
GD_LEVEL_ENUM(PieceBrand, GD_PIECE_BRAND)

}  // namespace game
