/*
 * Builds clips from raw samples and keeps them in a library searched by name, one after another.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>

namespace gd {

AudioClip AudioClip::FromSamples(std::string name, std::vector<float> samples, int frequency, int channels) {
  AudioClip clip;
  clip.name = std::move(name);
  clip.frequency = std::max(frequency, 1);
  clip.channels = std::max(channels, 1);
  // Samples are interleaved across channels: 88200 of them in stereo at 44100 Hz last 1 s. The
  // size must be read before the move below.
  clip.duration = static_cast<float>(static_cast<double>(samples.size()) / clip.channels / clip.frequency);
  clip.samples = std::move(samples);
  return clip;
}

AudioClipLibrary& AudioClipLibrary::Instance() {
  static AudioClipLibrary library;
  return library;
}

AudioClip* AudioClipLibrary::Add(AudioClip clip) {
  if (AudioClip* existing = Find(clip.name)) {
    *existing = std::move(clip);
    // Overwriting in place keeps pointers handed out earlier valid, now showing the new clip.
    return existing;
  }
  _clips.push_back(std::move(clip));
  return &_clips.back();
}

AudioClip* AudioClipLibrary::Find(std::string_view name) {
  for (AudioClip& c : _clips)
    if (c.name == name) return &c;
  return nullptr;
}

}  // namespace gd
