// A developer overlay: the level just generated and the memory the game has allocated.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/scene/Component.h"

namespace gd {
class FieldReader;
class Text;
}  // namespace gd

namespace game {

class CharacterBase;
class LevelGenerator;
struct Level;

class PlayerView : public gd::Component {
 public:
  void OnInitialize(CharacterBase* characterBase, LevelGenerator* levelGenerator);
  // Subscribes to the character's channel and to the generator's level-generated callbacks.
  void Init();

  // "Index: {0} | Length: {1} | Difficulty: {2}".
  void UpdateLevelInfo(const Level& level);
  // "Memory Usage: " and the bytes in use.
  void UpdatePlayerInfo();

  // `value` bytes with group separators, exactly `decimalPlaces` decimals and the unit: 1536 gives "1.5 KB", 1000
  // gives "1.0 KB" (1,000.0 bytes would be four digits), -2048 gives "-2.0 KB". Negative decimal places are a
  // programmer error: logged, and the result is empty.
  static std::string SizeSuffix(std::int64_t value, int decimalPlaces = 1);
  static constexpr std::array<std::string_view, 9> SizeSuffixes = {"bytes", "KB", "MB", "GB", "TB",
                                                                   "PB",    "EB", "ZB", "YB"};

  void LateUpdate() override;

  // Read-outs: the two labels' texts (empty without the label).
  std::string levelInfo() const;
  std::string playerInfo() const;

  // Content fields "levelInfo" and "playerInfo": the two labels.
  static void Read(PlayerView& view, gd::FieldReader& fields);

 private:
  gd::Text* _levelInfo = nullptr;
  gd::Text* _playerInfo = nullptr;
  CharacterBase* _mainCharacter = nullptr;
  LevelGenerator* _levelGenerator = nullptr;
};

}  // namespace game
