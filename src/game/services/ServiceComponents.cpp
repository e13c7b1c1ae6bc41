/*
 * Registers three component types together with the readers that fill their fields from JSON. The
 * sound list takes the longest path: ReadSounds finds the array, inline or in a separate record,
 * ReadSoundArray walks it, and ReadSound fills one entry at a time. Problems go to the reader's
 * error list and reading carries on, so one pass can report several.
 */
#include "game/services/ServiceComponents.h"

#include <memory>

#include "game/services/AudioManager.h"
#include "game/services/BenchmarkManager.h"
#include "game/services/RunMusic.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipSynth.h"
#include "platform/resources/Resources.h"
#include "platform/scene/FieldReader.h"

namespace game {

namespace {

// One entry of a sound list: {"Name", "Clip", "Volume", "Pitch", "Loop"}; the clip is synthesised from its recipe
// when no clip of that name exists yet.
void ReadSound(gd::FieldReader& f, Sound& sound) {
  f.Require("Name", sound.Name);
  std::string clip;
  if (f.Require("Clip", clip)) {
    // With no content folder open there is no recipe to build from, so only a clip already in the
    // library can be found.
    sound.Clip = gd::Resources::HasCurrent() ? gd::LoadSynthClip(gd::Resources::Current(), clip, &f.errors())
                                             : gd::AudioClipLibrary::Instance().Find(clip);
    if (!sound.Clip) f.Error("Clip", "no clip named \"" + clip + "\" (nor a recipe Sounds/Clips/" + clip + ")");
  }
  // Written as a negated range test so that NaN, which fails both comparisons, is rejected too. A
  // volume of 1.5 is reported and becomes 1.
  if (f.Read("Volume", sound.Volume) && !(sound.Volume >= 0 && sound.Volume <= 1)) {
    f.Error("Volume", "expected a number from 0 to 1");
    sound.Volume = 1;
  }
  // Unlike the volume, zero is refused here.
  if (f.Read("Pitch", sound.Pitch) && !(sound.Pitch > 0 && sound.Pitch <= gd::AudioSource::kMaxPitch)) {
    f.Error("Pitch", "expected a number above 0 and at most 3");
    sound.Pitch = 1;
  }
  f.Read("Loop", sound.Loop);
}

void ReadSoundArray(gd::FieldReader& f, const nlohmann::json& list, const std::string& path, std::vector<Sound>& out) {
  if (!list.is_array()) {
    f.ErrorAt(path, "expected an array of sounds or the path of a sound list record");
    return;
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::string where = path + "[" + std::to_string(i) + "]";
    // A skipped entry leaves no gap: of three entries with a number in the middle, two sounds are
    // appended and the error names index 1.
    if (!list[i].is_object()) {
      f.ErrorAt(where, "expected a sound object");
      continue;
    }
    gd::FieldReader element = f.Element(list[i], where);
    Sound sound;
    ReadSound(element, sound);
    out.push_back(std::move(sound));
  }
}

// `sounds` is the list itself, or the path of a record {"sounds": [...]} under Resources/. A sound whose clip cannot
// be had is kept silent; the others still play.
void ReadSounds(AudioManager& audio, gd::FieldReader& f) {
  const nlohmann::json* v = f.Raw("sounds");
  if (!v) return;
  if (!v->is_string()) {
    // Where puts the file name and two separator characters before the JSON path; cutting them off
    // leaves the bare path.
    ReadSoundArray(f, *v, f.Where("sounds").substr(f.file().size() + 2), audio.sounds);
    return;
  }
  const std::string path = v->get<std::string>();
  if (!gd::Resources::HasCurrent()) {
    f.Error("sounds", "the sound list \"" + path + "\" needs the content folder, and none is open");
    return;
  }
  gd::Resources& resources = gd::Resources::Current();
  std::shared_ptr<const nlohmann::json> doc = resources.LoadJson(path, &f.errors());
  if (!doc) return;
  // Used to label errors; the extension is added only when the path lacks it.
  std::string file = (resources.resourceRoot() / (path.ends_with(".json") ? path : path + ".json")).string();
  gd::FieldReader list(*doc, file, "$", f.errors());
  // Raw is asked only of an object, so a record that is a bare array ends in the error below.
  const nlohmann::json* sounds = doc->is_object() ? list.Raw("sounds") : nullptr;
  if (!sounds) {
    list.Error("sounds", "is missing (expected {\"sounds\": [...]})");
    return;
  }
  ReadSoundArray(list, *sounds, "$.sounds", audio.sounds);
}

}  // namespace

void RegisterServiceComponents(gd::ComponentRegistry& registry) {
  registry.Register<AudioManager>("AudioManager", ReadSounds);
  registry.Register<RunMusic>("RunMusic", [](RunMusic& m, gd::FieldReader& f) { f.Read("sound", m.sound); });
  registry.Register<BenchmarkManager>("BenchmarkManager", [](BenchmarkManager& b, gd::FieldReader& f) {
    if (f.Read("benchmarkDuration", b.benchmarkDuration) && !(b.benchmarkDuration > 0)) {
      f.Error("benchmarkDuration", "expected seconds above 0");
      b.benchmarkDuration = 5;
    }
  });
}

}  // namespace game
