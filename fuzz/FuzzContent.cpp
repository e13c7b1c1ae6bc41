// The content loaders with --check-content's checks. The first byte of the input picks which file of a small
// content folder the rest replaces (a level record, the configuration, the car catalogue, a template, the main
// scene); then the whole check runs over the folder, as `geardash --check-content` would. It must never crash or
// hang, and a file it calls clean must load in the game's own loaders too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "app/ContentCheck.h"
#include "platform/storage/JsonFile.h"

namespace {

namespace fs = std::filesystem;

struct Slot {
  const char* path;      // under the content folder
  const char* original;  // the shipped file it starts as, or nullptr for none
};

// Small, so a run checks hundreds of inputs a second: the catalogue, the configuration and one level.
const Slot kSlots[] = {
    {"Resources/Data/LevelGenerationData/Level_00.json", "Resources/Data/LevelGenerationData/Level_00.json"},
    {"Resources/Config.json", "Resources/Config.json"},
    {"Resources/Data/CarDatas/RaceCars.json", "Resources/Data/CarDatas/RaceCars.json"},
    {"Resources/Platforms/Fuzzed.prefab.json", nullptr},
    {"Scenes/Main.scene.json", nullptr},
};

const fs::path& Content() {
  static const fs::path dir = [] {
    fs::path d = fuzz::Scratch() / "assets";
    for (const Slot& s : kSlots)
      if (s.original) fuzz::WriteFile(d / s.path, fuzz::ReadFile(fs::path(GD_SOURCE_DIR) / "assets" / s.original));
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz::QuietLog();
  const Slot& slot = kSlots[data[0] % (sizeof kSlots / sizeof kSlots[0])];
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  fs::path file = Content() / slot.path;
  fuzz::WriteFile(file, text);
  // Text that is no JSON stops at the file's first read: check that read alone (it must name the file and the
  // place), and spend the whole check on the inputs that get further.
  nlohmann::json doc;
  std::string error;
  if (!gd::ReadJsonFile(file, doc, error)) {
    if (error.rfind(file.string() + ": ", 0) != 0) fuzz::Fail("a read error that does not name its file: " + error);
  } else {
    std::vector<std::string> problems = app::CheckContent(Content().string());
    // Each problem names a file of the folder (or the folder itself).
    for (const std::string& p : problems)
      if (p.rfind(Content().string(), 0) != 0) fuzz::Fail("a problem that names no file: " + p);
  }
  if (slot.original)
    fuzz::WriteFile(file, fuzz::ReadFile(fs::path(GD_SOURCE_DIR) / "assets" / slot.original));
  else
    fs::remove(file);
  return 0;
}
