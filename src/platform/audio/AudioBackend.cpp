/*
 * Holds the silent backend, which records voices without playing them, and the global audio state
 * behind Audio. That state lives in one function-local static: the backend in use, its generation,
 * the voice count to reserve, and volume with mute. A change of backend passes the reserve and the
 * master gain on to the new one, so callers need not repeat them.
 */
#include "platform/audio/AudioBackend.h"

#include <algorithm>

#include "platform/audio/AudioClip.h"

namespace gd {

VoiceId NullAudioBackend::StartVoice(const AudioClip& clip, const VoiceSettings& settings, float offsetSeconds) {
  // Ids only grow and new voices go to the back, which keeps the list sorted for the binary search
  // in Find.
  VoiceId id = _next++;
  Voice voice{{}, settings, offsetSeconds, false};
  // Takes over a stopped voice's string for its storage; the assign below overwrites the old name.
  if (!_spareNames.empty()) {
    voice.clip = std::move(_spareNames.back());
    _spareNames.pop_back();
  }
  voice.clip.assign(clip.name);
  _voices.emplace_back(id, std::move(voice));
  ++_started;
  return id;
}

NullAudioBackend::Voices::iterator NullAudioBackend::Find(VoiceId id) {
  auto it = std::lower_bound(_voices.begin(), _voices.end(), id,
                             [](const std::pair<VoiceId, Voice>& v, VoiceId wanted) { return v.first < wanted; });
  return it != _voices.end() && it->first == id ? it : _voices.end();
}

void NullAudioBackend::UpdateVoice(VoiceId voice, const VoiceSettings& settings) {
  if (auto it = Find(voice); it != _voices.end()) it->second.settings = settings;
}

void NullAudioBackend::PauseVoice(VoiceId voice, bool paused) {
  if (auto it = Find(voice); it != _voices.end()) it->second.paused = paused;
}

// An unknown or already stopped id is ignored. Erasing shifts the later voices down but keeps
// their id order.
void NullAudioBackend::StopVoice(VoiceId voice) {
  auto it = Find(voice);
  if (it == _voices.end()) return;
  _spareNames.push_back(std::move(it->second.clip));
  _voices.erase(it);
}

// With 3 voices held and 1 spare name, a call for 8 makes 4 more names.
void NullAudioBackend::Reserve(std::size_t voices) {
  std::size_t nameRoom = kNameRoom;
  for (const AudioClip& clip : AudioClipLibrary::Instance().clips()) nameRoom = std::max(nameRoom, clip.name.size());
  _voices.reserve(voices);
  _spareNames.reserve(voices);
  for (std::string& name : _spareNames) name.reserve(nameRoom);
  // Names held by voices now come back as spares when those stop; only the rest are made here.
  while (_voices.size() + _spareNames.size() < voices) _spareNames.emplace_back().reserve(nameRoom);
}

const NullAudioBackend::Voice* NullAudioBackend::voice(VoiceId id) const {
  // Lets the const lookup share Find; nothing is changed through the pointer.
  auto* self = const_cast<NullAudioBackend*>(this);
  auto it = self->Find(id);
  return it == self->_voices.end() ? nullptr : &it->second;
}

namespace {
struct AudioState {
  NullAudioBackend fallback;
  AudioBackend* backend = &fallback;
  std::uint32_t generation = 0;
  std::size_t voices = 0;  // the room every backend is given
  float volume = 1;
  bool muted = false;
};

AudioState& State() {
  static AudioState state;
  return state;
}

void PushMasterGain() {
  AudioState& s = State();
  // Mute leaves the stored volume alone, so unmuting brings it back.
  s.backend->SetMasterGain(s.muted ? 0.0f : s.volume);
}
}  // namespace

AudioBackend& Audio::backend() { return *State().backend; }

void Audio::SetBackend(AudioBackend* backend) {
  AudioState& s = State();
  s.backend = backend ? backend : &s.fallback;
  // Voice ids mean something only to the backend that gave them out; the new number tells sources
  // that theirs are out of date.
  ++s.generation;
  if (s.voices > 0) s.backend->Reserve(s.voices);
  PushMasterGain();
}

void Audio::ReserveVoices(std::size_t voices) {
  AudioState& s = State();
  s.voices = std::max(s.voices, voices);
  s.backend->Reserve(s.voices);
}

std::uint32_t Audio::backendGeneration() { return State().generation; }

float Audio::volume() { return State().volume; }

void Audio::SetVolume(float volume) {
  State().volume = std::clamp(volume, 0.0f, 1.0f);
  PushMasterGain();
}

bool Audio::muted() { return State().muted; }

void Audio::SetMuted(bool muted) {
  State().muted = muted;
  PushMasterGain();
}

void Audio::Reset() {
  AudioState& s = State();
  // The fresh fallback counts its ids from 1 again, so old ids could match new voices. The
  // SetBackend call below bumps the generation, which is what tells sources to drop them.
  s.fallback = NullAudioBackend();
  s.voices = 0;
  s.volume = 1;
  s.muted = false;
  SetBackend(nullptr);
}

}  // namespace gd
