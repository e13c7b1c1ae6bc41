/*
 * Writes two debug labels, one for the generated level and one for memory use. OnInitialize has to
 * hand over the character and the generator before Init subscribes to them. The level label
 * changes when the generator reports a level, while LateUpdate rewrites the memory label each
 * frame. SizeSuffix turns the byte count into text with integer arithmetic: it picks a unit, then
 * Round does a long division by a power of two and Format adds separators.
 */
#include "game/ui/PlayerView.h"

#include <cmath>
#include <limits>

#include "game/base/CallTrace.h"
#include "game/core/CharacterBase.h"
#include "game/level/LevelEnumNames.h"
#include "game/level/LevelGenerator.h"
#include "platform/core/Log.h"
#include "platform/core/Memory.h"
#include "platform/scene/FieldReader.h"
#include "platform/ui/Text.h"

namespace game {

void PlayerView::OnInitialize(CharacterBase* characterBase, LevelGenerator* levelGenerator) {
  _mainCharacter = characterBase;
  _levelGenerator = levelGenerator;
}

void PlayerView::Init() {
  if (!_mainCharacter || !_levelGenerator) {
    gd::Log::Error("PlayerView: Init before OnInitialize handed over the character and the level generator");
    return;
  }
  CharacterEventManager* events = _mainCharacter->GetEventManager();
  // LateUpdate writes the same text anyway; what the two event handlers add is an entry in the
  // call trace.
  events->SubscribeEvent(CharacterEventType::ON_START, [this] {
    CallTrace::Record("PlayerView.UpdatePlayerInfo");
    UpdatePlayerInfo();
  });
  events->SubscribeEvent(CharacterEventType::ON_DEATH, [this] {
    CallTrace::Record("PlayerView.UpdatePlayerInfo");
    UpdatePlayerInfo();
  });
  _levelGenerator->OnLevelGenerated.Add(this, [this](const Level& level) { UpdateLevelInfo(level); });
}

void PlayerView::UpdateLevelInfo(const Level& level) {
  if (!_levelInfo) return;
  _levelInfo->text = "Index: " + std::to_string(level.LevelIndex) + " | Length: " + ToString(level.LevelLength) +
                     " | Difficulty: " + ToString(level.LevelDifficulty);
}

void PlayerView::UpdatePlayerInfo() {
  if (!_playerInfo) return;
  _playerInfo->text = "Memory Usage: " + SizeSuffix(gd::memory::CurrentBytes(), 1);
}

void PlayerView::LateUpdate() { UpdatePlayerInfo(); }

std::string PlayerView::levelInfo() const { return _levelInfo ? _levelInfo->text : std::string(); }
std::string PlayerView::playerInfo() const { return _playerInfo ? _playerInfo->text : std::string(); }

void PlayerView::Read(PlayerView& view, gd::FieldReader& fields) {
  fields.ReadRef("levelInfo", view._levelInfo);
  fields.ReadRef("playerInfo", view._playerInfo);
}

// [SECTION] sizes

namespace {

// magnitude / 2^shift rounded to `places` decimals, exactly (a power-of-two divisor always ends in a finite decimal).
struct Decimal {
  std::uint64_t whole = 0;
  std::string fraction;  // `places` digits
};

// Long division in binary: the bits above shift are the whole part, and each step multiplies the
// rest by ten and takes the next digit from above shift. 1536 with shift 10 gives whole 1 and rest
// 512; 5120 >> 10 is the digit 5 with no rest, so 1.5.
Decimal Round(std::uint64_t magnitude, int shift, int places, bool tiesToEven) {
  const std::uint64_t mask = (1ull << shift) - 1;  // shift <= 60
  Decimal out{magnitude >> shift, {}};
  std::uint64_t rest = magnitude & mask;  // below 2^60, so rest * 10 fits
  for (int i = 0; i < places; ++i) {
    rest *= 10;
    out.fraction += static_cast<char>('0' + (rest >> shift));
    rest &= mask;
  }
  const std::uint64_t half = shift > 0 ? 1ull << (shift - 1) : 1;  // shift 0 leaves no rest
  const int last = places > 0 ? out.fraction.back() - '0' : static_cast<int>(out.whole % 10);
  // What is left after the last digit is compared with half a unit. 1280 bytes is exactly 1.25 KB:
  // to one place the digit is 2 and the rest is a tie, so tiesToEven keeps 1.2 and the other mode
  // gives 1.3.
  const bool up = shift > 0 && (rest > half || (rest == half && (!tiesToEven || last % 2 == 1)));
  if (up) {
    // Carries the round-up through trailing nines and, if they run out, into the whole part. 2047
    // bytes to one place starts as 1.9, the 9 becomes 0 and whole becomes 2, giving 2.0. With no
    // places the loop is skipped and whole goes up directly.
    int i = places - 1;
    for (; i >= 0 && out.fraction[static_cast<std::size_t>(i)] == '9'; --i)
      out.fraction[static_cast<std::size_t>(i)] = '0';
    if (i >= 0)
      ++out.fraction[static_cast<std::size_t>(i)];
    else
      ++out.whole;
  }
  return out;
}

// "1,023.5": group separators, exactly the decimals asked for, halves away from zero as number formatting does.
std::string Format(std::uint64_t magnitude, int shift, int places) {
  Decimal d = Round(magnitude, shift, places, false);
  std::string digits = std::to_string(d.whole);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the number of digits still to come is a multiple of three: 1023
    // becomes 1,023.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return places > 0 ? grouped + "." + d.fraction : grouped;
}

}  // namespace

std::string PlayerView::SizeSuffix(std::int64_t value, int decimalPlaces) {
  if (decimalPlaces < 0) {
    gd::Log::Error("PlayerView.SizeSuffix: decimalPlaces is " + std::to_string(decimalPlaces) +
                   ", out of range; pass 0 or more");
    return "";
  }
  if (value < 0)
    return "-" + SizeSuffix(value == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max()
                                                                              : -value,
                            decimalPlaces);
  // Zero has no logarithm, so it must not reach the unit calculation below.
  if (value == 0) return Format(0, 0, decimalPlaces) + " bytes";
  const auto magnitude = static_cast<std::uint64_t>(value);
  // The whole part of the base-1024 logarithm is the index of the unit: 1536 gives about 1.06, so
  // 1, KB.
  int mag = static_cast<int>(std::log(static_cast<double>(value)) / std::log(1024.0));
  // Rounded, a size may reach four digits in its unit (1,000.0 bytes); it is then shown in the next one.
  if (Round(magnitude, 10 * mag, decimalPlaces, true).whole >= 1000) ++mag;
  return Format(magnitude, 10 * mag, decimalPlaces) + " " + std::string(SizeSuffixes[static_cast<std::size_t>(mag)]);
}

}  // namespace game
