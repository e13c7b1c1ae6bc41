// The render-quality levels, ordered from the cheapest to the richest, and the one in use.
// The benchmark picks a level by index; the window host reads current() each frame.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gd {

class FieldReader;

struct QualityLevel {
  std::string name;
  float resolutionScale = 1;  // fraction of the screen resolution drawn, 0..1
  bool shadows = true;        // blob shadows under objects
  bool fog = true;
  bool instancing = true;    // one draw call for repeated objects
  int msaaSamples = 0;       // 0, 2, 4 ...
  float drawDistance = 200;  // objects farther from the camera are skipped
  float particleFraction = 1;  // share of each effect's particles drawn, 0..1

  // Reads the fields of one level from content; errors go to the reader.
  void Read(FieldReader& fields);
};

class RenderQuality {
 public:
  static RenderQuality& Instance();

  // "Very Low", "Low", "Medium", "High", "Ultra".
  static std::vector<QualityLevel> DefaultLevels();

  int count() const { return static_cast<int>(_levels.size()); }
  const QualityLevel& level(int index) const;  // clamped like SetQualityLevel
  std::vector<std::string> names() const;
  int currentIndex() const { return _current; }
  const QualityLevel& current() const { return _levels[static_cast<std::size_t>(_current)]; }

  // Makes level `index` current. An index outside 0..count()-1 is clamped into range, with a warning.
  void SetQualityLevel(int index);
  // By name; an unknown name logs a warning, keeps the current level and returns false.
  bool SetQualityLevel(std::string_view name);

  // Replaces the list (content may author its own); an empty list falls back to the defaults. The current
  // index is kept, clamped into the new range.
  void SetLevels(std::vector<QualityLevel> levels);
  // Back to the default list with the highest level current, as the engine starts.
  void Reset();

 private:
  RenderQuality() { Reset(); }
  std::vector<QualityLevel> _levels;
  int _current = 0;
};

}  // namespace gd
