// Handles to tweens and sequences.
//
//   TweenManager& tweens = CurrentTweens();
//   Tween fade = tweens.To([&] { return alpha; }, [&](float a) { alpha = a; }, 0.0f, 0.25f)
//                    .SetEase(Ease::InSine).SetDelay(0.1f).OnComplete([&] { panel->SetActive(false); });
//   Sequence s = tweens.NewSequence();
//   s.Append(Tweens::LocalMoveY(ring, 0.5f, 0.5f)).AppendInterval(0.2f).AppendCallback([] { ... });
//
// A handle is a small value (manager, slot, id) that the caller may keep or drop; the manager owns the tween.
// The tween's life ends when it completes or is killed (or its target is forgotten). After that, every call on
// the handle is a no-op that returns a neutral value, and IsActive() is false; the same holds for a
// default-constructed handle and for a handle whose engine is gone. Slots are recycled, and the id keeps an old
// handle from reaching the tween that took its slot.
//
// Set a tween up (ease, delay, loops, relative, target) right after creating it, before it starts playing, and
// before adding it to a sequence. Callbacks, Kill and Complete may be called at any time, from any callback too.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/tween/Ease.h"

namespace gd {

class TweenManager;

// Restart: every pass runs start -> end. Yoyo: passes alternate start -> end, end -> start.
enum class LoopType { Restart, Yoyo };

class Tween {
 public:
  Tween() = default;

  // Alive: created and neither completed nor killed (a tween waiting out its delay is alive).
  bool IsActive() const;
  explicit operator bool() const { return IsActive(); }
  // Alive and past its delay.
  bool IsPlaying() const;

  Tween SetEase(Ease ease);
  Tween SetDelay(float seconds);
  // count passes (0 and 1 both mean once), or -1 for endless.
  Tween SetLoops(int count, LoopType type = LoopType::Restart);
  // true: runs on unscaled time, so time scale 0 does not stop it. Default: game time.
  Tween SetUpdate(bool unscaled);
  // The end value is an offset from the start value (for rotations: a rotation applied after the start).
  Tween SetRelative(bool relative = true);
  // What KillAll / CompleteAll / IsTweening / Forget match on. Transform shortcuts set their transform.
  Tween SetTarget(const void* target);

  // After every update that changed the value.
  Tween OnUpdate(std::function<void()> callback);
  // Once, when the last pass ends (or on Complete with callbacks). Never for endless loops left running.
  Tween OnComplete(std::function<void()> callback);
  // Once, when the tween ends for any reason (after OnComplete), except when its target is forgotten.
  Tween OnKill(std::function<void()> callback);

  // Stops here; with `complete`, first jumps to the end and runs OnComplete.
  void Kill(bool complete = false);
  // Jumps to the end value (exactly), optionally runs OnComplete, and ends. Endless loops end at the end of
  // the current forward pass.
  void Complete(bool withCallbacks = true);

  // One pass, without delay or loops. For a sequence: the length of its timeline.
  float Duration() const;
  int Loops() const;
  int CompletedLoops() const;
  Ease ease() const;
  const void* target() const;

  bool operator==(const Tween& o) const { return _manager == o._manager && _slot == o._slot && _id == o._id; }

 protected:
  friend class TweenManager;
  Tween(TweenManager* manager, std::uint32_t slot, std::uint64_t id) : _manager(manager), _slot(slot), _id(id) {}
  TweenManager* Manager() const;

  TweenManager* _manager = nullptr;
  std::uint32_t _slot = 0;
  std::uint64_t _id = 0;
};

// A timeline of tweens and callbacks, itself a tween (it can loop, be killed, completed, or nested). The
// sequence owns the tweens added to it: they no longer run on their own, and end with it. Tweens and callbacks
// must be added before the sequence starts playing. Its ease applies to the whole timeline (default: linear).
class Sequence : public Tween {
 public:
  Sequence() = default;

  // At the current end of the timeline.
  Sequence Append(Tween tween);
  // At `atTime` seconds from the start; the timeline grows if the tween ends later.
  Sequence Insert(float atTime, Tween tween);
  // Beside the last added tween (same start time).
  Sequence Join(Tween tween);
  Sequence AppendInterval(float seconds);
  Sequence AppendCallback(std::function<void()> callback);
  // Runs once per pass, when the timeline reaches `atTime` going forward.
  Sequence InsertCallback(float atTime, std::function<void()> callback);

  // The Tween set-up calls, returning the sequence so chains keep going.
  Sequence SetEase(Ease ease) { return Self(Tween::SetEase(ease)); }
  Sequence SetDelay(float seconds) { return Self(Tween::SetDelay(seconds)); }
  Sequence SetLoops(int count, LoopType type = LoopType::Restart) { return Self(Tween::SetLoops(count, type)); }
  Sequence SetUpdate(bool unscaled) { return Self(Tween::SetUpdate(unscaled)); }
  Sequence SetTarget(const void* target) { return Self(Tween::SetTarget(target)); }
  Sequence OnUpdate(std::function<void()> cb) { return Self(Tween::OnUpdate(std::move(cb))); }
  Sequence OnComplete(std::function<void()> cb) { return Self(Tween::OnComplete(std::move(cb))); }
  Sequence OnKill(std::function<void()> cb) { return Self(Tween::OnKill(std::move(cb))); }

 private:
  friend class TweenManager;
  Sequence(TweenManager* manager, std::uint32_t slot, std::uint64_t id) : Tween(manager, slot, id) {}
  Sequence Self(const Tween&) const { return *this; }
};

}  // namespace gd
