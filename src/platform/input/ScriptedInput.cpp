/*
 * Turns a text of timed pointer actions into a sorted list and plays it into Input as frame time
 * advances. Parse splits the text into lines and hands each line's words to the Read functions,
 * which return an action or report through Fail; one bad line voids the whole script. Feed then
 * starts the due actions in order through Start and advances the drags and holds that Start left
 * in _running. Both share _down, the record of held fingers, which decides whether a move, release
 * or drag finds its finger pressed.
 */
#include "platform/input/ScriptedInput.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/storage/JsonFile.h"

namespace gd {
namespace {

std::vector<std::string> Split(std::string_view line) {
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

// Seconds and pixels far beyond any screen or run; larger ones would not fit the floats a position is kept in.
constexpr double kLargestNumber = 1e9;

// The whole word must be a number: strtod stops at the x in "1.5x", so end falls short of the
// string's end and the word is refused. NaN and infinity are refused too. out may be overwritten
// even when the result is false.
bool ParseNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so a stale value would
  // reject a good number.
  errno = 0;
  out = std::strtod(s.c_str(), &end);
  return errno == 0 && end == s.c_str() + s.size() && std::isfinite(out) && std::fabs(out) <= kLargestNumber;
}

// The finger used by named taps: the lowest one the script does not hold down.
int FreeFinger(const std::vector<std::pair<int, Vector2>>& down) {
  // Ends because down is finite: with fingers 0 and 1 held it returns 2.
  for (int f = 0;; ++f)
    if (std::none_of(down.begin(), down.end(), [f](auto& d) { return d.first == f; })) return f;
}

// Says what is wrong with the line being read.
using Fail = std::function<void(const std::string&)>;

// "tap Name" and "click Name": one button, by object name or path.
std::optional<ScriptAction> ReadButtonAction(const std::string& verb, const std::vector<std::string>& args,
                                             ScriptAction a, const Fail& fail) {
  if (args.size() != 1) {
    fail(verb + " needs one button name (an object name or path, no spaces)");
    return std::nullopt;
  }
  a.target = args[0];
  return a;
}

// The numbers of a pointer action, as many as its shape takes.
struct Shape {
  const char* verb;
  ScriptAction::Kind kind;
  std::size_t count;
  const char* usage;
};
constexpr Shape kShapes[] = {
    {"press", ScriptAction::Kind::Press, 2, "press X Y"},
    {"move", ScriptAction::Kind::Move, 2, "move X Y"},
    {"release", ScriptAction::Kind::Release, 0, "release"},
    {"tap", ScriptAction::Kind::Tap, 2, "tap X Y  or  tap ButtonName"},
    {"drag", ScriptAction::Kind::Drag, 5, "drag X1 Y1 X2 Y2 DURATION"},
    {"hold", ScriptAction::Kind::Hold, 3, "hold X Y DURATION"},
};

// Finds the verb's row first, so that a wrong count can be answered with that verb's usage. shape
// is null on return only when the verb is unknown.
std::optional<std::vector<double>> ReadNumbers(const std::string& verb, const std::vector<std::string>& args,
                                               const Fail& fail, const Shape*& shape) {
  shape = nullptr;
  for (const Shape& s : kShapes)
    if (verb == s.verb) shape = &s;
  if (!shape) {
    fail("unknown action \"" + verb + "\" (expected press, move, release, tap, click, drag or hold)");
    return std::nullopt;
  }
  if (args.size() != shape->count) {
    fail(verb + " takes " + std::to_string(shape->count) + " numbers: " + shape->usage + " [finger N]");
    return std::nullopt;
  }
  std::vector<double> n(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!ParseNumber(args[i], n[i])) {
      fail(verb + ": \"" + args[i] + "\" is not a number (" + shape->usage + ")");
      return std::nullopt;
    }
  }
  return n;
}

// Pointer actions: numbers, then an optional "finger N".
std::optional<ScriptAction> ReadPointerAction(const std::string& verb, std::vector<std::string> args, ScriptAction a,
                                              const Fail& fail) {
  // The suffix comes off before the numbers are counted: "press 540 1500 finger 2" leaves the two
  // that press takes.
  if (args.size() >= 2 && args[args.size() - 2] == "finger") {
    double f = 0;
    if (!ParseNumber(args.back(), f) || f < 0 || f != std::floor(f) || f > 1000) {
      fail("finger needs a whole number from 0 to 1000, found \"" + args.back() + "\"");
      return std::nullopt;
    }
    a.finger = static_cast<int>(f);
    args.resize(args.size() - 2);
  }
  const Shape* shape = nullptr;
  std::optional<std::vector<double>> n = ReadNumbers(verb, args, fail, shape);
  if (!n) return std::nullopt;
  a.kind = shape->kind;
  // A release has no numbers, so n is empty and from keeps its default.
  if (n->size() >= 2) a.from = {static_cast<float>((*n)[0]), static_cast<float>((*n)[1])};
  if (a.kind == ScriptAction::Kind::Drag) {
    a.to = {static_cast<float>((*n)[2]), static_cast<float>((*n)[3])};
    a.duration = (*n)[4];
  } else if (a.kind == ScriptAction::Kind::Hold) {
    a.duration = (*n)[2];
  }
  if (a.duration < 0) {
    fail(verb + ": the duration must not be negative");
    return std::nullopt;
  }
  return a;
}

// One line's words: a time, then an action.
std::optional<ScriptAction> ReadAction(const std::vector<std::string>& w, int lineNo, const Fail& fail) {
  ScriptAction a;
  a.line = lineNo;
  // w must hold at least one word; Parse skips blank lines before calling.
  if (!ParseNumber(w[0], a.time) || a.time < 0) {
    fail("expected a time in seconds (0 or more) first, found \"" + w[0] + "\"");
    return std::nullopt;
  }
  if (w.size() < 2) {
    fail("the time " + w[0] + " has no action after it");
    return std::nullopt;
  }
  const std::string verb = w[1];
  std::vector<std::string> args(w.begin() + 2, w.end());
  double ignored = 0;
  // The first argument picks the form: "tap 540 1500" goes on to the pointer reader, "tap
  // StartButton" to the button reader. A name that reads as a number counts as a coordinate here,
  // while click takes any single word as a name.
  if (verb == "tap" && args.size() >= 1 && !ParseNumber(args[0], ignored)) {
    a.kind = ScriptAction::Kind::TapButton;
    return ReadButtonAction(verb, args, a, fail);
  }
  if (verb == "click") {
    a.kind = ScriptAction::Kind::Click;
    return ReadButtonAction(verb, args, a, fail);
  }
  return ReadPointerAction(verb, std::move(args), a, fail);
}

}  // namespace

std::unique_ptr<ScriptedInput> ScriptedInput::Load(const std::string& path, std::vector<std::string>& errors) {
  // A regular file of bounded size: a folder, a FIFO or a device is refused instead of hanging or reading forever.
  std::string text, why;
  if (!ReadTextFile(path, text, why, kMaxScriptBytes)) {
    errors.push_back(path + ": cannot use the input script: it " + why);
    return nullptr;
  }
  return Parse(text, path, errors);
}

std::unique_ptr<ScriptedInput> ScriptedInput::Parse(std::string_view text, const std::string& fileName,
                                                    std::vector<std::string>& errors) {
  auto script = std::make_unique<ScriptedInput>();
  script->_fileName = fileName;
  std::size_t errorsBefore = errors.size();
  int lineNo = 0;
  std::size_t pos = 0;
  // The last line needs no newline. For "a\nb", of size 3, pos goes 0, 2, then 4, which ends the
  // loop. A text ending in a newline yields one more, empty line, which is skipped.
  while (pos <= text.size()) {
    std::size_t eol = text.find('\n', pos);
    std::string_view line = text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
    pos = eol == std::string_view::npos ? text.size() + 1 : eol + 1;
    ++lineNo;
    if (std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string> words = Split(line);
    if (words.empty()) continue;
    const std::string where = fileName + ":" + std::to_string(lineNo) + ": ";
    const Fail fail = [&](const std::string& what) { errors.push_back(where + what); };
    if (std::optional<ScriptAction> a = ReadAction(words, lineNo, fail)) script->_actions.push_back(std::move(*a));
  }
  // Compared with the earlier count because the caller's list may already hold errors from
  // elsewhere. Every line is read before giving up, so one run reports all the bad ones.
  if (errors.size() != errorsBefore) return nullptr;
  // Stability matters: a press and a move written for the same time must still run in that order.
  std::stable_sort(script->_actions.begin(), script->_actions.end(),
                   [](const ScriptAction& x, const ScriptAction& y) { return x.time < y.time; });
  return script;
}

std::string ScriptedInput::Where(const ScriptAction& a) const {
  return "ScriptedInput: " + _fileName + ":" + std::to_string(a.line) + ": ";
}

void ScriptedInput::Feed(Input& input, double now) {
  // Lets an action start, or a drag finish, when rounding leaves the frame time a hair short of
  // the mark.
  constexpr double kEpsilon = 1e-9;
  while (_next < _actions.size() && _actions[_next].time <= now + kEpsilon) Start(input, _actions[_next++], now);

  // Runs after the due actions have started, so a drag or hold of zero duration begins and ends
  // within one Feed. The index stays put after an erase, since the next entry has moved into its
  // place.
  for (std::size_t i = 0; i < _running.size();) {
    const ScriptAction& a = *_running[i];
    // A drag from x 540 to 800 due at 0.6 and lasting 0.5 has t = 0.5 at time 0.85, which puts the
    // finger at 670.
    double t = a.duration > 0 ? (now - a.time) / a.duration : 1.0;
    bool done = t >= 1.0 - kEpsilon;
    Vector2 p =
        a.kind == ScriptAction::Kind::Drag ? Vector2::Lerp(a.from, a.to, static_cast<float>(std::min(t, 1.0))) : a.from;
    if (done) {
      input.PointerUp(a.finger, p);
      std::erase_if(_down, [&](auto& d) { return d.first == a.finger; });
      _running.erase(_running.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (a.kind == ScriptAction::Kind::Drag) {
      input.PointerMove(a.finger, p);
      for (auto& d : _down)
        if (d.first == a.finger) d.second = p;
    }
    ++i;
  }
}

void ScriptedInput::Start(Input& input, const ScriptAction& a, double now) {
  using Kind = ScriptAction::Kind;
  // The pointer leads into _down and is good only until an entry is added or removed, so callers
  // look the finger up again instead of keeping it.
  auto held = [&](int finger) -> std::pair<int, Vector2>* {
    for (auto& d : _down)
      if (d.first == finger) return &d;
    return nullptr;
  };
  // Pressing a finger already held updates its entry, which keeps one entry per finger in _down.
  auto down = [&](int finger, Vector2 p) {
    input.PointerDown(finger, p);
    if (auto* d = held(finger))
      d->second = p;
    else
      _down.push_back({finger, p});
  };
  auto up = [&](int finger, Vector2 p) {
    input.PointerUp(finger, p);
    std::erase_if(_down, [&](auto& d) { return d.first == finger; });
  };

  // A new action on a finger takes it over from a drag or hold still under way.
  if (a.kind != Kind::TapButton && a.kind != Kind::Click)
    std::erase_if(_running, [&](const ScriptAction* r) { return r->finger == a.finger; });

  switch (a.kind) {
    case Kind::Press:
      down(a.finger, a.from);
      break;
    case Kind::Move:
      if (held(a.finger)) {
        input.PointerMove(a.finger, a.from);
        held(a.finger)->second = a.from;
      } else {
        Log::Warning(Where(a) + "move: finger " + std::to_string(a.finger) + " is not down; press it first");
      }
      break;
    case Kind::Release:
      // A release carries no point, so the finger lifts where it was last put; when it cuts a drag
      // short, that is the last point Feed moved it to. up takes the point by value, so erasing
      // the entry does not disturb it.
      if (auto* d = held(a.finger))
        up(a.finger, d->second);
      else
        Log::Warning(Where(a) + "release: finger " + std::to_string(a.finger) + " is not down");
      break;
    case Kind::Tap:
      down(a.finger, a.from);
      up(a.finger, a.from);  // Input keeps the lift for the next frame
      break;
    // Borrows a finger the script is not holding, so a button can be tapped while another finger
    // keeps dragging. It goes down and up at once and therefore never enters _down.
    case Kind::TapButton: {
      Vector2 centre;
      if (!input.uiHooks().locate || !input.uiHooks().locate(a.target, centre)) {
        Log::Warning(Where(a) + "tap " + a.target + ": no active button or toggle with that name");
        break;
      }
      int finger = FreeFinger(_down);
      input.PointerDown(finger, centre);
      input.PointerUp(finger, centre);
      break;
    }
    // Goes straight to the UI hook by name, with no touch sent to Input.
    case Kind::Click:
      if (!input.uiHooks().click || !input.uiHooks().click(a.target))
        Log::Warning(Where(a) + "click " + a.target + ": no active, interactable button or toggle with that name");
      break;
    case Kind::Drag: {
      // A late frame joins the drag part-way: due at 0.6 for 0.5 seconds but first seen at 0.7, it
      // starts at t = 0.2. The clamp also covers a start slightly early within kEpsilon.
      double t = a.duration > 0 ? std::clamp((now - a.time) / a.duration, 0.0, 1.0) : 1.0;
      Vector2 p = Vector2::Lerp(a.from, a.to, static_cast<float>(t));
      // A finger already down is moved, not pressed again, so a press followed by a drag stays one
      // gesture.
      if (held(a.finger)) {
        input.PointerMove(a.finger, p);
        held(a.finger)->second = p;
      } else {
        down(a.finger, p);
      }
      // Keeping the address is sound because _actions does not change once Parse has returned.
      _running.push_back(&a);
      break;
    }
    case Kind::Hold:
      down(a.finger, a.from);
      _running.push_back(&a);
      break;
  }
}

}  // namespace gd
