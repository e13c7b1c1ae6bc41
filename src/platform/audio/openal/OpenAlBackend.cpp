/*
 * Plays clips through OpenAL by pairing a pooled source with a cached buffer for each voice. A
 * start finds or uploads the clip's buffer, takes a source, sets it up and files it under a new
 * id; later calls look the source up by that id. A stop returns the source to the free list, so
 * sources are reused rather than deleted until the backend is destroyed. The AL calls act on the
 * context that Open makes current.
 */
#include "platform/audio/openal/OpenAlBackend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/core/StderrCapture.h"

namespace gd {

std::unique_ptr<OpenAlBackend> OpenAlBackend::Open(const char* deviceName) {
  std::string name = deviceName ? std::string("\"") + deviceName + "\"" : std::string("the default audio device");
  // The sound library (and ALSA under it) writes its own lines to stderr, a dozen on a machine without sound: they
  // are caught and told in one line of ours.
  StderrCapture capture;
  // Each step runs only if the one before it worked, so a null device also leaves the context null
  // and current false.
  ALCdevice* device = alcOpenDevice(deviceName);
  ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
  const bool current = context && alcMakeContextCurrent(context) == ALC_TRUE;
  const std::string said = StderrCapture::Summary(capture.Finish());
  const std::string library = said.empty() ? "" : " (the sound library wrote " + said + ")";
  if (!device) {
    Log::Warning("Audio: " + name + " could not be opened; the game runs without sound" + library);
    return nullptr;
  }
  // Two cases end here: no context was made, or one was made but could not become current. A
  // context has to go before its device is closed.
  if (!current) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    Log::Warning("Audio: " + name + " opened but gave no playback context; the game runs without sound" + library);
    return nullptr;
  }
  if (!said.empty()) Log::Message("Audio: " + name + " opened; the sound library wrote " + said);
  // The constructor is private, which std::make_unique could not reach.
  return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(device, context));
}

// Teardown order matters. The backend uninstalls itself first if it is still the installed one,
// then makes its own context current so the deletes reach its objects. Sources go before buffers,
// because OpenAL refuses to delete a buffer still attached to a source. The context is released as
// current before it is destroyed, and the device closes last.
OpenAlBackend::~OpenAlBackend() {
  if (&Audio::backend() == this) Audio::SetBackend(nullptr);
  auto* device = static_cast<ALCdevice*>(_device);
  auto* context = static_cast<ALCcontext*>(_context);
  alcMakeContextCurrent(context);
  for (auto& [id, source] : _voices) {
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    _freeSources.push_back(source);
  }
  _voices.clear();
  if (!_freeSources.empty()) alDeleteSources(static_cast<ALsizei>(_freeSources.size()), _freeSources.data());
  for (auto& [clip, buffer] : _buffers) _retiredBuffers.push_back(buffer.id);
  if (!_retiredBuffers.empty()) alDeleteBuffers(static_cast<ALsizei>(_retiredBuffers.size()), _retiredBuffers.data());
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(device);
}

// Returns the clip's buffer, uploading it when needed, or 0 when there is nothing to play. The
// cache is keyed by the clip's address; a hit also needs the same sample pointer and count,
// otherwise the old buffer is retired and a new one made.
unsigned OpenAlBackend::BufferFor(const AudioClip& clip) {
  if (clip.samples.empty()) return 0;
  if (clip.channels < 1 || clip.channels > 2) {
    // One warning per backend, not per clip, so a repeated sound cannot flood the log.
    if (!_warnedFormat) {
      _warnedFormat = true;
      Log::Warning("Audio: clip \"" + clip.name + "\" has " + std::to_string(clip.channels) +
                   " channels; only mono and stereo clips play");
    }
    return 0;
  }
  auto it = _buffers.find(&clip);
  if (it != _buffers.end()) {
    if (it->second.data == clip.samples.data() && it->second.size == clip.samples.size()) return it->second.id;
    _retiredBuffers.push_back(it->second.id);
    _buffers.erase(it);
  }
  std::vector<std::int16_t> pcm(clip.samples.size());
  // Clamping first keeps the result inside 16 bits: 1.0 becomes 32767, -1.0 becomes -32767, and
  // 1.5 is treated as 1.0.
  std::transform(clip.samples.begin(), clip.samples.end(), pcm.begin(),
                 [](float s) { return static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)); });
  // Clears any earlier error, so the check below speaks only for this upload.
  alGetError();
  ALuint id = 0;
  alGenBuffers(1, &id);
  alBufferData(id, clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
               static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), clip.frequency);
  if (alGetError() != AL_NO_ERROR) {
    if (id) alDeleteBuffers(1, &id);
    return 0;
  }
  _buffers[&clip] = {id, clip.samples.data(), clip.samples.size()};
  return id;
}

void OpenAlBackend::Apply(unsigned source, const VoiceSettings& settings) {
  alSourcef(source, AL_GAIN, std::max(settings.gain, 0.0f));
  // OpenAL needs a pitch above 0; the model stands still at 0, so a crawl is as near as it gets.
  alSourcef(source, AL_PITCH, std::max(settings.pitch, 0.01f));
  alSourcei(source, AL_LOOPING, settings.loop ? AL_TRUE : AL_FALSE);
}

unsigned OpenAlBackend::TakeSource() {
  if (_freeSources.empty()) return MakeSource();
  const unsigned source = _freeSources.back();
  _freeSources.pop_back();
  return source;
}

// Sources are placed relative to the listener at distance zero, so moving the listener would not
// change how they sound.
unsigned OpenAlBackend::MakeSource() {
  ALuint source = 0;
  alGetError();
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) return 0;
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source, AL_POSITION, 0, 0, 0);
  // Every source made may come back to the free list at once.
  const std::size_t made = _voices.size() + _freeSources.size() + 1;
  // Growing both lists here lets StopVoice, and a StartVoice that reuses a source, push without
  // allocating. For example, the 33rd source with room for 32 reserves 66.
  if (_freeSources.capacity() < made) _freeSources.reserve(2 * made);
  if (_voices.capacity() < made) _voices.reserve(2 * made);
  return source;
}

void OpenAlBackend::Reserve(std::size_t voices) {
  for (const AudioClip& clip : AudioClipLibrary::Instance().clips()) BufferFor(clip);
  _voices.reserve(voices);
  _freeSources.reserve(voices);
  // Sources already playing count towards the total: asked for 32 with 3 playing and 5 free, it
  // makes 24 more.
  while (_voices.size() + _freeSources.size() < voices) {
    const unsigned source = MakeSource();
    if (!source) break;  // the device has fewer: plays past them are skipped, as they would be anyway
    _freeSources.push_back(source);
  }
}

std::vector<std::pair<VoiceId, unsigned>>::iterator OpenAlBackend::FindVoice(VoiceId voice) {
  return std::find_if(_voices.begin(), _voices.end(), [voice](const auto& v) { return v.first == voice; });
}

std::vector<std::pair<VoiceId, unsigned>>::const_iterator OpenAlBackend::FindVoice(VoiceId voice) const {
  return std::find_if(_voices.begin(), _voices.end(), [voice](const auto& v) { return v.first == voice; });
}

// The buffer is settled before a source is taken, so a clip that cannot play never removes a
// source from the free list.
VoiceId OpenAlBackend::StartVoice(const AudioClip& clip, const VoiceSettings& settings, float offsetSeconds) {
  unsigned buffer = BufferFor(clip);
  if (!buffer) return kNoVoice;
  const ALuint source = TakeSource();
  if (!source) return kNoVoice;  // out of sources: this sound is skipped
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  Apply(source, settings);
  // The offset is set before playing so that the sound begins there; a negative one starts at the
  // beginning.
  alSourcef(source, AL_SEC_OFFSET, std::max(offsetSeconds, 0.0f));
  alSourcePlay(source);
  VoiceId id = _next++;
  // The counter steps over kNoVoice, which callers read as a failed start.
  if (_next == kNoVoice) _next = 1;
  _voices.emplace_back(id, source);
  return id;
}

void OpenAlBackend::UpdateVoice(VoiceId voice, const VoiceSettings& settings) {
  auto it = FindVoice(voice);
  if (it != _voices.end()) Apply(it->second, settings);
}

// Playing a paused source resumes it from where it was paused.
void OpenAlBackend::PauseVoice(VoiceId voice, bool paused) {
  auto it = FindVoice(voice);
  if (it == _voices.end()) return;
  if (paused)
    alSourcePause(it->second);
  else
    alSourcePlay(it->second);
}

// Stopping an unknown or already stopped id does nothing. The source is stopped before its buffer
// is detached, since OpenAL rejects a buffer change on a playing or paused source. The last entry
// then fills the gap: stopping the first of A, B, C leaves C, B.
void OpenAlBackend::StopVoice(VoiceId voice) {
  auto it = FindVoice(voice);
  if (it == _voices.end()) return;
  alSourceStop(it->second);
  alSourcei(it->second, AL_BUFFER, 0);
  _freeSources.push_back(it->second);
  *it = _voices.back();  // the order of voices means nothing
  _voices.pop_back();
}

void OpenAlBackend::SetMasterGain(float gain) { alListenerf(AL_GAIN, std::max(gain, 0.0f)); }

// False for an unknown id, and also for a voice that is paused or has run to its end but still
// holds its source.
bool OpenAlBackend::IsVoicePlaying(VoiceId voice) const {
  auto it = FindVoice(voice);
  if (it == _voices.end()) return false;
  ALint state = 0;
  alGetSourcei(it->second, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

}  // namespace gd
