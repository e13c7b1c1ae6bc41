// Scripted input for headless runs: a small text file of timed pointer actions that is fed into Input at the
// frames whose unscaled time has reached each action's time. The format is in docs/input.md:
//   0.5 press 540 1500
//   0.6 drag 540 1500 800 1500 0.5
//   2.0 tap StartButton
//   3.0 hold 540 1500 1.2
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/math/Vector.h"

namespace gd {

class Input;

struct ScriptAction {
  enum class Kind { Press, Move, Release, Tap, TapButton, Click, Drag, Hold };

  double time = 0;
  Kind kind = Kind::Press;
  Vector2 from, to;     // from: the point of press / move / tap / hold and the start of a drag
  double duration = 0;  // drag and hold
  int finger = 0;
  std::string target;  // TapButton and Click: the button's object name or path
  int line = 0;
};

class ScriptedInput {
 public:
  static constexpr std::size_t kMaxScriptBytes = 1 << 20;

  // Reads and parses a script file (a regular file of at most kMaxScriptBytes). On failure the result is null and
  // each bad line adds "<file>:<line>: <what>" (an unreadable file: "<file>: <why>").
  static std::unique_ptr<ScriptedInput> Load(const std::string& path, std::vector<std::string>& errors);
  // Parses script text; `fileName` is only used in messages.
  static std::unique_ptr<ScriptedInput> Parse(std::string_view text, const std::string& fileName,
                                              std::vector<std::string>& errors);

  // Called by Input at the start of each frame: starts the actions that are due and moves the running ones.
  void Feed(Input& input, double now);
  bool finished() const { return _next >= _actions.size() && _running.empty(); }
  const std::vector<ScriptAction>& actions() const { return _actions; }
  const std::string& fileName() const { return _fileName; }

 private:
  void Start(Input& input, const ScriptAction& a, double now);
  std::string Where(const ScriptAction& a) const;

  std::string _fileName;
  std::vector<ScriptAction> _actions;  // sorted by time, file order kept for equal times
  std::size_t _next = 0;
  std::vector<const ScriptAction*> _running;   // drags and holds under way
  std::vector<std::pair<int, Vector2>> _down;  // fingers the script holds down, and where
};

}  // namespace gd
