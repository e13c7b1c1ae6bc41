// The sound backend over OpenAL: one OpenAL source per voice, one buffer per clip (uploaded on first use from the
// clip's samples as 16-bit PCM). Sounds are not positional: every voice plays at the listener.
//
// Lives in its own library (gd_openal), linked only into the programs that open a sound device; the headless build
// and the tests of the game never see it.
//
//   std::unique_ptr<gd::OpenAlBackend> audio = gd::OpenAlBackend::Open();  // nullptr: one warning, silent game
//   gd::Audio::SetBackend(audio.get());
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace gd {

class OpenAlBackend : public AudioBackend {
 public:
  // Opens `deviceName` (nullptr: the default device) and makes a context current. When no device opens, logs one
  // warning naming the device and returns nullptr: the game then runs silent on the null backend.
  static std::unique_ptr<OpenAlBackend> Open(const char* deviceName = nullptr);
  ~OpenAlBackend() override;
  OpenAlBackend(const OpenAlBackend&) = delete;
  OpenAlBackend& operator=(const OpenAlBackend&) = delete;

  // kNoVoice when the clip has no samples or more than two channels, or OpenAL has no source left.
  VoiceId StartVoice(const AudioClip& clip, const VoiceSettings& settings, float offsetSeconds) override;
  void UpdateVoice(VoiceId voice, const VoiceSettings& settings) override;
  void PauseVoice(VoiceId voice, bool paused) override;
  void StopVoice(VoiceId voice) override;
  void SetMasterGain(float gain) override;
  // Makes `voices` sources ahead and uploads a buffer for every clip of the library that has samples, so that a
  // play is a look-up in lists with room.
  void Reserve(std::size_t voices) override;

  // Voices started and not stopped. A voice that reached its clip's end stays counted until the model stops it.
  int activeVoices() const { return static_cast<int>(_voices.size()); }
  // OpenAL reports the voice's source as playing.
  bool IsVoicePlaying(VoiceId voice) const;
  int bufferCount() const { return static_cast<int>(_buffers.size()); }

 private:
  OpenAlBackend(void* device, void* context) : _device(device), _context(context) {}
  unsigned BufferFor(const AudioClip& clip);
  void Apply(unsigned source, const VoiceSettings& settings);
  // A source from the free ones, or a new one; 0 when OpenAL has none left.
  unsigned TakeSource();
  unsigned MakeSource();
  std::vector<std::pair<VoiceId, unsigned>>::iterator FindVoice(VoiceId voice);
  std::vector<std::pair<VoiceId, unsigned>>::const_iterator FindVoice(VoiceId voice) const;

  struct Buffer {
    unsigned id = 0;
    const float* data = nullptr;  // the samples it was made from: new data gets a new buffer
    std::size_t size = 0;
  };

  // OpenAL's device and context; their C type names differ between OpenAL versions, so they are kept untyped here.
  void* _device = nullptr;
  void* _context = nullptr;
  std::map<const AudioClip*, Buffer> _buffers;
  std::vector<unsigned> _retiredBuffers;  // replaced while a voice may still play them; freed at the end
  // Voices and their sources, a short list: a play adds to it and a stop takes from it without the heap.
  std::vector<std::pair<VoiceId, unsigned>> _voices;
  std::vector<unsigned> _freeSources;
  VoiceId _next = 1;
  bool _warnedFormat = false;
};

}  // namespace gd
