// A configuration asset with one instance, loaded from the resource folders at first use and kept for the run.
//
// A class T opts in by deriving from ScriptableSingleton<T> and declaring where its asset lives and how to load it:
//   static constexpr ScriptablePathAttribute kScriptablePath{"Resources", "Config"};
//   static std::unique_ptr<T> LoadAsset(std::string_view fileName);  // never null: defaults when the file is bad
#pragma once

#include <concepts>
#include <memory>
#include <string_view>

#include "game/base/GameStatics.h"
#include "platform/core/Log.h"

namespace game {

struct ScriptablePathAttribute {
  std::string_view folderName;  // informative; the load searches the resource folders by file name
  std::string_view fileName;
};

template <class T>
concept HasScriptablePath = requires {
  { T::kScriptablePath } -> std::convertible_to<ScriptablePathAttribute>;
};

template <class T>
class ScriptableSingleton {
 public:
  // The loaded asset; the first call loads it. Remote values written into it stay for the rest of the run.
  static T& Instance() {
    if (!s_instance) Register(T::LoadAsset(GetAttribute().fileName));
    return *s_instance;
  }

  static ScriptablePathAttribute GetAttribute() {
    static_assert(HasScriptablePath<T>, "ScriptablePathAttribute not implemented for T");
    return T::kScriptablePath;
  }

  // Makes `asset` the instance. A second asset of the class is refused: the first stays, an error is logged.
  static bool Register(std::unique_ptr<T> asset) {
    (void)&s_reset;  // instantiates the reset, so ResetStatics() forgets the asset
    if (!asset) return false;
    if (s_instance) {
      gd::Log::Error("ScriptableSingleton already exists. Did you query the singleton in a constructor?");
      return false;
    }
    s_instance = std::move(asset);
    return true;
  }

  static bool IsLoaded() { return s_instance != nullptr; }

 protected:
  ScriptableSingleton() = default;

 private:
  static inline std::unique_ptr<T> s_instance;
  static inline StaticReset s_reset{[] { s_instance.reset(); }};
};

}  // namespace game
