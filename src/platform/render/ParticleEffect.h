// A particle effect simulated as a count: while playing it emits `emissionRate` particles a second (plus bursts),
// each living `lifetime` seconds of game time. The window host draws them; headless runs only count them.
//
// A non-looping effect stops emitting after `duration` seconds; its particles then live out their lifetime.
// `playOnAwake` plays it each time it is enabled; deactivating the object stops and clears it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Vector.h"
#include "platform/scene/Component.h"

namespace gd {

class ParticleEffect : public Component {
 public:
  // Idle (not playing, nothing alive) it takes no Update: a level holds thousands that wait for a collection.
  ParticleEffect() { SetWantsUpdate(false); }

  void Play();  // restarts from time 0
  // Stops emitting; with `clear`, the live particles vanish at once, else they live out their lifetime.
  void Stop(bool clear = false);
  void Clear();
  // Adds `count` particles at once (a burst), within maxParticles.
  void Emit(int count);
  // Room for what the effect keeps alive at its rate (all of maxParticles when the rate is out of bounds). Made
  // when the effect is switched on; an owner that switches it on only in play calls it at loading.
  void Reserve();

  bool isPlaying() const { return _playing; }
  // Playing, or particles still alive.
  bool isAlive() const { return _playing || !_ages.empty(); }
  int particleCount() const { return static_cast<int>(_ages.size()); }
  const std::vector<float>& particleAges() const { return _ages; }  // seconds each live particle has lived
  float time() const { return _time; }  // seconds since Play, wrapped by duration when looping
  // What scatters this effect's particles when drawn: its place in the order effects were made, so the same play
  // draws the same picture (a memory address would not).
  std::uint32_t drawSeed() const { return _drawSeed; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  float duration = 1;
  bool loop = false;
  bool playOnAwake = true;
  Color color = Color::White();
  float emissionRate = 10;  // particles per second
  float lifetime = 1;       // seconds each particle lives
  int maxParticles = 1000;

 private:
  std::vector<float> _ages;  // age of each live particle
  float _time = 0;
  float _emitDebt = 0;  // fractional particles owed to the emission rate
  bool _playing = false;
  std::uint32_t _drawSeed = NextDrawSeed();

  void RestIfIdle() {
    if (!isAlive()) SetWantsUpdate(false);
  }

  static std::uint32_t NextDrawSeed() {
    static std::uint32_t made = 0;
    return ++made;
  }
};

}  // namespace gd
