/*
 * Holds the list of quality levels and the index of the one in use, in one shared object. Level
 * values come from the built-in list or from content read through a FieldReader, where an
 * out-of-range number is reported and then replaced so that reading can go on. Each change of the
 * list or the index leaves the index inside the list, which current() relies on because it indexes
 * without a check.
 */
#include "platform/render/RenderQuality.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/scene/FieldReader.h"

namespace gd {

void QualityLevel::Read(FieldReader& f) {
  f.Read("name", name);
  // The range is tested only when Read returns true. After the error, 0 becomes 0.1 and 1.5
  // becomes 1.
  if (f.Read("resolutionScale", resolutionScale) && (resolutionScale <= 0 || resolutionScale > 1)) {
    f.Error("resolutionScale", "expected a number above 0 and at most 1");
    resolutionScale = std::clamp(resolutionScale, 0.1f, 1.0f);
  }
  f.Read("shadows", shadows);
  f.Read("fog", fog);
  f.Read("instancing", instancing);
  if (f.Read("msaaSamples", msaaSamples) && msaaSamples < 0) {
    f.Error("msaaSamples", "expected 0 or more");
    msaaSamples = 0;
  }
  if (f.Read("drawDistance", drawDistance) && drawDistance <= 0) {
    f.Error("drawDistance", "expected a number above 0");
    drawDistance = 200;
  }
  // Written as a negated in-range test so that NaN, which fails both comparisons, is reported and
  // replaced too.
  if (f.Read("particleFraction", particleFraction) && !(particleFraction >= 0 && particleFraction <= 1)) {
    f.Error("particleFraction", "expected a number from 0 to 1");
    particleFraction = 1;
  }
}

RenderQuality& RenderQuality::Instance() {
  static RenderQuality quality;
  return quality;
}

std::vector<QualityLevel> RenderQuality::DefaultLevels() {
  // Cheaper levels draw fewer pixels and less far before they drop effects.
  return {
      {"Very Low", 0.5f, false, false, true, 0, 80, 0.25f}, {"Low", 0.75f, false, true, true, 0, 120, 0.5f},
      {"Medium", 1.0f, true, true, true, 0, 160, 0.75f},    {"High", 1.0f, true, true, true, 2, 200, 1},
      {"Ultra", 1.0f, true, true, true, 4, 300, 1},
  };
}

const QualityLevel& RenderQuality::level(int index) const {
  // The upper bound is valid because neither SetLevels nor Reset leaves the list empty.
  return _levels[static_cast<std::size_t>(std::clamp(index, 0, count() - 1))];
}

std::vector<std::string> RenderQuality::names() const {
  std::vector<std::string> out;
  for (const QualityLevel& l : _levels) out.push_back(l.name);
  return out;
}

void RenderQuality::SetQualityLevel(int index) {
  int clamped = std::clamp(index, 0, count() - 1);
  if (clamped != index)
    Log::Warning("RenderQuality: level " + std::to_string(index) + " does not exist (0.." +
                 std::to_string(count() - 1) + "); using " + std::to_string(clamped) + " \"" + level(clamped).name +
                 "\"");
  _current = clamped;
}

bool RenderQuality::SetQualityLevel(std::string_view name) {
  for (int i = 0; i < count(); ++i)
    if (_levels[static_cast<std::size_t>(i)].name == name) {
      // When names repeat, the first level with the name wins.
      _current = i;
      return true;
    }
  Log::Warning("RenderQuality: no level named \"" + std::string(name) + "\"; keeping \"" + current().name + "\"");
  return false;
}

void RenderQuality::SetLevels(std::vector<QualityLevel> levels) {
  _levels = levels.empty() ? DefaultLevels() : std::move(levels);
  // A shorter list pulls the index down: index 4 with three levels becomes 2.
  _current = std::clamp(_current, 0, count() - 1);
}

void RenderQuality::Reset() {
  _levels = DefaultLevels();
  _current = count() - 1;
}

}  // namespace gd
