// Content names and fields of the audio components.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/ComponentRegistry.h"

namespace gd {
namespace {

// Each local starts from the source's present value and its setter runs only when Read reports the
// field, so a field left out changes nothing.
void ReadAudioSource(AudioSource& s, FieldReader& f) {
  // A clip that is not in the library yet leaves a null clip but keeps clipName, so Awake can look
  // it up again.
  if (f.Read("clip", s.clipName)) s.SetClip(AudioClipLibrary::Instance().Find(s.clipName));
  float v = s.volume();
  if (f.Read("volume", v)) {
    // The bad value is reported and still passed on: 1.4 gives an error, then SetVolume clamps it
    // to 1.
    if (v < 0 || v > 1) f.Error("volume", "expected a number from 0 to 1");
    s.SetVolume(v);
  }
  float p = s.pitch();
  if (f.Read("pitch", p)) {
    if (p < 0 || p > AudioSource::kMaxPitch) f.Error("pitch", "expected a number from 0 to 3");
    s.SetPitch(p);
  }
  bool loop = s.loop();
  if (f.Read("loop", loop)) s.SetLoop(loop);
  bool mute = s.mute();
  if (f.Read("mute", mute)) s.SetMute(mute);
  f.Read("playOnAwake", s.playOnAwake);
}

}  // namespace

void RegisterAudioComponents(ComponentRegistry& registry) {
  registry.Register<AudioSource>("AudioSource", ReadAudioSource);
  registry.Register<AudioListener>("AudioListener");
}

}  // namespace gd
