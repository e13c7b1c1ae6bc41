// A recording of the start-up steps and of the level reactions, in the order they run, so a test (or a debugging
// session) can see who ran before whom. Off unless started; while off, Record does nothing and allocates nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace game {

class CallTrace {
 public:
  // Forgets earlier calls and records from now on.
  static void Start();
  static void Stop();
  static bool Recording();

  // "CharacterBase.OnStart", "Bind LevelGenerator", ...
  static void Record(std::string_view call);
  static const std::vector<std::string>& Calls();
};

}  // namespace game
