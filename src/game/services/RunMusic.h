// The light music loop of the run: it starts when the run starts (ON_START) and stops when the runner reaches the
// result platform, or the level restarts or ends. Sits on the sound player's object.
#pragma once

#include <string>

#include "platform/scene/Component.h"

namespace game {

class RunMusic : public gd::Component {
 public:
  void Start() override;

  std::string sound = "run-music";  // a looping sound of the sound list

 private:
  void Play(bool on);
  bool _subscribed = false;
};

}  // namespace game
