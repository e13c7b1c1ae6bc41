#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

int main(int, char**) {
  gd::Engine engine;
  engine.RunFor(1.0);
  gd::Log::Message("geardash: ran " + std::to_string(engine.time().frameCount) + " frames");
  return 0;
}
