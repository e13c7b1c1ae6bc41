// The remote-setting keys of the configuration values that remote settings may override.
#pragma once

namespace game {

// Collects fixed text keys as compile-time constants, with no state and nothing to construct. Code
// refers to the constant, so the quoted text is the part that must match the remote side: editing
// it changes which setting is addressed, while renaming the constant does not. These are plain
// char pointers, so == between two of them compares addresses, not characters.
struct NameFields {
  static constexpr const char* CHARACTER_FORWARD_SPEED = "character_forward_speed";
  static constexpr const char* CHARACTER_SWIPE_SPEED = "character_swipe_speed";
  static constexpr const char* CHARACTER_CIRCULAR_SPEED = "character_circular_speed";
  static constexpr const char* CURRENT_CHARACTER_MODEL = "current_character_model";
  static constexpr const char* USE_VIBRATION = "use_vibration";
  static constexpr const char* VIBRATION_SHORT = "vibration_short";
  static constexpr const char* VIBRATION_MIDDLE = "vibration_middle";
  static constexpr const char* VIBRATION_LONG = "vibration_long";
  static constexpr const char* VIBRATION_MAXI = "vibration_maxi";
  static constexpr const char* VIBRATION_ULTRA = "vibration_ultra";
  static constexpr const char* LEVEL_DIFFICULTY_MULTIPLIER = "level_difficulty_multiplier";
  static constexpr const char* LEVEL_LENGTH_MULTIPLIER = "level_length_multiplier";
  static constexpr const char* CAR_SELECTOR_TRIGGER_DURATION = "car_selector_trigger_duration";
  static constexpr const char* COLLECTIBLE_VALUE = "collectible_value";
};

}  // namespace game
