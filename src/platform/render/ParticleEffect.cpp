#include "platform/render/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Current.h"
#include "platform/time/Time.h"

namespace gd {

void ParticleEffect::Play() {
  _playing = true;
  _time = 0;
  _emitDebt = 0;
  SetWantsUpdate(true);
}

void ParticleEffect::Stop(bool clear) {
  _playing = false;
  if (clear) _ages.clear();
  RestIfIdle();
}

void ParticleEffect::Clear() {
  _ages.clear();
  RestIfIdle();
}

void ParticleEffect::Emit(int count) {
  int room = std::max(maxParticles, 0) - particleCount();
  for (int i = std::min(count, room); i > 0; --i) _ages.push_back(0);
  if (!_ages.empty()) SetWantsUpdate(true);
}

void ParticleEffect::Reserve() {
  // A rate the content got wrong gets the most the effect may hold.
  const float steady = std::ceil(emissionRate * lifetime) + 1;
  const int most = std::max(maxParticles, 0);
  _ages.reserve(steady >= 0 && steady < static_cast<float>(most) ? static_cast<std::size_t>(steady)
                                                                 : static_cast<std::size_t>(most));
}

void ParticleEffect::OnEnable() {
  // Switched on as a level loads, so its first emission in play takes nothing from the heap.
  Reserve();
  if (playOnAwake) Play();
}

void ParticleEffect::OnDisable() { Stop(true); }

void ParticleEffect::Update() {
  float dt = CurrentTime().deltaTime;
  for (float& age : _ages) age += dt;
  std::erase_if(_ages, [this](float age) { return age >= lifetime; });
  if (!_playing) {
    RestIfIdle();
    return;
  }

  // Emit only for the part of this step that lies within the effect's duration.
  float emitting = dt;
  _time += dt;
  if (_time >= duration) {
    if (loop && duration > 0) {
      _time = std::fmod(_time, duration);
    } else {
      emitting = std::max(0.0f, dt - (_time - duration));
      _time = duration;
      _playing = false;
    }
  }
  _emitDebt += std::max(emissionRate, 0.0f) * emitting;
  int whole = static_cast<int>(_emitDebt);
  _emitDebt -= static_cast<float>(whole);
  Emit(whole);
  RestIfIdle();
}

}  // namespace gd
