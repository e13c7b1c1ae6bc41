/*
 * Holds the name tables through which the level enumerations are printed to the log and read from
 * content. Each table pairs a spelling with its enumerator, and a Names overload hands it out as a
 * span. The argument's type picks the overload and its value is ignored, so callers pass E{}.
 * ToString and ReadEnumField search the pairs one by one, so the numbers may have gaps. An
 * enumerator left out of its table prints as its number and is refused when content uses it.
 */
#include "game/level/LevelEnumNames.h"

#include <array>

namespace game {

namespace {
// The element type and the size are deduced from the list, so the entries must share one EnumName
// type.
constexpr std::array kGenerationTypeNames{
    EnumName<GenerationType>{"NEW", GenerationType::NEW},
    EnumName<GenerationType>{"RESTART", GenerationType::RESTART},
};
}  // namespace

// The span points into a constexpr array at namespace scope, which lives as long as the program,
// so a caller may keep it.
std::span<const EnumName<GenerationType>> Names(GenerationType) { return kGenerationTypeNames; }

namespace {
// The numbers start at 1, so the tag LevelLength{} is itself not a listed value; ToString would
// print it as 0.
constexpr std::array kLevelLengthNames{
    EnumName<LevelLength>{"SHORT", LevelLength::SHORT},
    EnumName<LevelLength>{"MEDIUM", LevelLength::MEDIUM},
    EnumName<LevelLength>{"LONG", LevelLength::LONG},
};
}  // namespace

std::span<const EnumName<LevelLength>> Names(LevelLength) { return kLevelLengthNames; }

namespace {
// The number is not the position in the list: content that writes 3 gets EASY, while 1 is refused.
// MEDIUM is 10 here but 2 in the length table, which is why the lookup goes by type.
constexpr std::array kLevelDifficultyNames{
    EnumName<LevelDifficulty>{"EASY", LevelDifficulty::EASY},
    EnumName<LevelDifficulty>{"MEDIUM", LevelDifficulty::MEDIUM},
    EnumName<LevelDifficulty>{"HARD", LevelDifficulty::HARD},
};
}  // namespace

std::span<const EnumName<LevelDifficulty>> Names(LevelDifficulty) { return kLevelDifficultyNames; }

namespace {
// NONE does not mean an empty section: the generator scatters pick-ups at random for it.
constexpr std::array kCollectiblePatternTypeNames{
    EnumName<CollectiblePatternType>{"NONE", CollectiblePatternType::NONE},
    EnumName<CollectiblePatternType>{"TRIANGLE", CollectiblePatternType::TRIANGLE},
    EnumName<CollectiblePatternType>{"RECTANGLE", CollectiblePatternType::RECTANGLE},
};
}  // namespace

std::span<const EnumName<CollectiblePatternType>> Names(CollectiblePatternType) { return kCollectiblePatternTypeNames; }

namespace {
// The number is row * 3 + column, with the columns counted from the right: FAR_LEFT is 2 * 3 + 2 =
// 8. The generator splits it again with / and %, so each name must stay with its cell.
constexpr std::array kGatePositionNames{
    EnumName<GatePosition>{"CLOSE_RIGHT", GatePosition::CLOSE_RIGHT},
    EnumName<GatePosition>{"CLOSE_CENTER", GatePosition::CLOSE_CENTER},
    EnumName<GatePosition>{"CLOSE_LEFT", GatePosition::CLOSE_LEFT},
    EnumName<GatePosition>{"MIDDLE_RIGHT", GatePosition::MIDDLE_RIGHT},
    EnumName<GatePosition>{"MIDDLE_CENTER", GatePosition::MIDDLE_CENTER},
    EnumName<GatePosition>{"MIDDLE_LEFT", GatePosition::MIDDLE_LEFT},
    EnumName<GatePosition>{"FAR_RIGHT", GatePosition::FAR_RIGHT},
    EnumName<GatePosition>{"FAR_CENTER", GatePosition::FAR_CENTER},
    EnumName<GatePosition>{"FAR_LEFT", GatePosition::FAR_LEFT},
};
}  // namespace

std::span<const EnumName<GatePosition>> Names(GatePosition) { return kGatePositionNames; }

namespace {
// Names match exactly, case included: "Engine" is refused, and so is a number written as a string,
// such as "0".
constexpr std::array kCarPieceTypeNames{
    EnumName<CarPieceType>{"ENGINE", CarPieceType::ENGINE},
    EnumName<CarPieceType>{"TRANSMISSION", CarPieceType::TRANSMISSION},
    EnumName<CarPieceType>{"SPEED", CarPieceType::SPEED},
    EnumName<CarPieceType>{"TURBO", CarPieceType::TURBO},
    EnumName<CarPieceType>{"INTAKE", CarPieceType::INTAKE},
    EnumName<CarPieceType>{"WEIGHT", CarPieceType::WEIGHT},
    EnumName<CarPieceType>{"TYRE", CarPieceType::TYRE},
    EnumName<CarPieceType>{"NITROUS", CarPieceType::NITROUS},
};
}  // namespace

std::span<const EnumName<CarPieceType>> Names(CarPieceType) { return kCarPieceTypeNames; }

namespace {
// HIGH has the smaller number, so comparing the numbers would rank the two qualities the wrong way
// round.
constexpr std::array kPieceQualityNames{
    EnumName<PieceQuality>{"HIGH", PieceQuality::HIGH},
    EnumName<PieceQuality>{"LOW", PieceQuality::LOW},
};
}  // namespace

std::span<const EnumName<PieceQuality>> Names(PieceQuality) { return kPieceQualityNames; }

namespace {
// A refused value makes ReadEnumField list the whole table in its error, here 42 names with their
// numbers in this order.
constexpr std::array kPieceBrandNames{
    EnumName<PieceBrand>{"ALFA_ROMEO", PieceBrand::ALFA_ROMEO},
    EnumName<PieceBrand>{"ASTON_MARTIN", PieceBrand::ASTON_MARTIN},
    EnumName<PieceBrand>{"AUDI", PieceBrand::AUDI},
    EnumName<PieceBrand>{"BENTLEY", PieceBrand::BENTLEY},
    EnumName<PieceBrand>{"BMW", PieceBrand::BMW},
    EnumName<PieceBrand>{"BUGATTI", PieceBrand::BUGATTI},
    EnumName<PieceBrand>{"CADILLAC", PieceBrand::CADILLAC},
    EnumName<PieceBrand>{"CHEVROLET", PieceBrand::CHEVROLET},
    EnumName<PieceBrand>{"CHRYSLER", PieceBrand::CHRYSLER},
    EnumName<PieceBrand>{"CITROEN", PieceBrand::CITROEN},
    EnumName<PieceBrand>{"DACIA", PieceBrand::DACIA},
    EnumName<PieceBrand>{"DODGE", PieceBrand::DODGE},
    EnumName<PieceBrand>{"FERRARI", PieceBrand::FERRARI},
    EnumName<PieceBrand>{"FIAT", PieceBrand::FIAT},
    EnumName<PieceBrand>{"FORD", PieceBrand::FORD},
    EnumName<PieceBrand>{"HONDA", PieceBrand::HONDA},
    EnumName<PieceBrand>{"HYUNDAI", PieceBrand::HYUNDAI},
    EnumName<PieceBrand>{"JAGUAR", PieceBrand::JAGUAR},
    EnumName<PieceBrand>{"JEEP", PieceBrand::JEEP},
    EnumName<PieceBrand>{"KIA", PieceBrand::KIA},
    EnumName<PieceBrand>{"LADA", PieceBrand::LADA},
    EnumName<PieceBrand>{"LAMBORGHINI", PieceBrand::LAMBORGHINI},
    EnumName<PieceBrand>{"LAND_ROVER", PieceBrand::LAND_ROVER},
    EnumName<PieceBrand>{"LEXUS", PieceBrand::LEXUS},
    EnumName<PieceBrand>{"MASERATI", PieceBrand::MASERATI},
    EnumName<PieceBrand>{"MAZDA", PieceBrand::MAZDA},
    EnumName<PieceBrand>{"MCLAREN", PieceBrand::MCLAREN},
    EnumName<PieceBrand>{"MERCEDES", PieceBrand::MERCEDES},
    EnumName<PieceBrand>{"NISSAN", PieceBrand::NISSAN},
    EnumName<PieceBrand>{"OPEL", PieceBrand::OPEL},
    EnumName<PieceBrand>{"PEUGEOT", PieceBrand::PEUGEOT},
    EnumName<PieceBrand>{"PORSCHE", PieceBrand::PORSCHE},
    EnumName<PieceBrand>{"RENAULT", PieceBrand::RENAULT},
    EnumName<PieceBrand>{"ROLLS_ROYCE", PieceBrand::ROLLS_ROYCE},
    EnumName<PieceBrand>{"SEAT", PieceBrand::SEAT},
    EnumName<PieceBrand>{"SKODA", PieceBrand::SKODA},
    EnumName<PieceBrand>{"TOYOTA", PieceBrand::TOYOTA},
    EnumName<PieceBrand>{"VOLKSWAGEN", PieceBrand::VOLKSWAGEN},
    EnumName<PieceBrand>{"VOLVO", PieceBrand::VOLVO},
    EnumName<PieceBrand>{"KOENIGSEGG", PieceBrand::KOENIGSEGG},
    EnumName<PieceBrand>{"TESLA", PieceBrand::TESLA},
    EnumName<PieceBrand>{"VESPA", PieceBrand::VESPA},
};
}  // namespace

std::span<const EnumName<PieceBrand>> Names(PieceBrand) { return kPieceBrandNames; }

namespace {
constexpr std::array kTierTypeNames{
    EnumName<TierType>{"A", TierType::A}, EnumName<TierType>{"B", TierType::B}, EnumName<TierType>{"R", TierType::R},
    EnumName<TierType>{"S", TierType::S}, EnumName<TierType>{"X", TierType::X},
};
}  // namespace

std::span<const EnumName<TierType>> Names(TierType) { return kTierTypeNames; }

}  // namespace game
