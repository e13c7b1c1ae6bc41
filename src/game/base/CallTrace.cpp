/*
 * Appends call names to one process-wide list while a flag is on. Stopping keeps the list
 * readable; ResetStatics empties it and turns recording off.
 */
#include "game/base/CallTrace.h"

#include "game/base/GameStatics.h"

namespace game {
namespace {

bool g_recording = false;
std::vector<std::string> g_calls;
StaticReset g_reset{[] {
  g_recording = false;
  g_calls.clear();
}};

}  // namespace

void CallTrace::Start() {
  g_calls.clear();
  g_recording = true;
}

void CallTrace::Stop() { g_recording = false; }

bool CallTrace::Recording() { return g_recording; }

void CallTrace::Record(std::string_view call) {
  // Copies the text, so the caller's view need not outlive the call.
  if (g_recording) g_calls.emplace_back(call);
}

const std::vector<std::string>& CallTrace::Calls() { return g_calls; }

}  // namespace game
