// Runs every tween of one engine, in the order they were started. Reach it through CurrentTweens();
// the transform shortcuts (move, scale, rotate, punch, shake, jump) are in TransformTweens.h.
//
// Rules the game relies on:
// - Tweens advance at step 5 of the frame, in creation order; one created inside a callback first moves in the
//   next frame. Killing or completing any tween (itself included) inside a callback is safe.
// - The setter gets exactly the end value when a tween completes (exactly the start at the end of a yoyo pass).
// - Game time by default (time scale 0 freezes them); SetUpdate(true) runs a tween on unscaled time.
// - Steady state allocates nothing: tweens live in recycled slots, bodies in the block pool, a sequence's timeline in
//   a recycled list with room for kSequenceItems; the manager starts with room for kTweenRoom tweens and
//   kSequenceRoom sequences at once. Past that room, creating one allocates only when more are alive at once than
//   ever before, or when a getter's, setter's or callback's captures outgrow std::function's room (two pointers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

namespace gd {

template <class T>
using Getter = std::function<T()>;
template <class T>
using Setter = std::function<void(T)>;

// What a custom tween changes. Begin runs once, when the tween starts playing (after its delay); Apply runs on
// every update with the eased progress and the raw progress `t` of the pass (t is exactly 0 or 1 at the ends).
class TweenBody {
 public:
  virtual ~TweenBody() = default;
  // Bodies come from the block pool: tweens start on taps and pick-ups, and should not reach the heap there.
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size) noexcept;
  virtual void Begin(bool /*relative*/) {}
  virtual void Apply(float eased, float t) = 0;
};

class TweenManager {
 public:
  // The room a manager starts with: the game's busiest moment (the end screen's coins fly as sequences) fits in it.
  static constexpr std::size_t kTweenRoom = 96, kSequenceRoom = 32;
  // Items a sequence's timeline holds before its list grows (the game's longest has five).
  static constexpr std::size_t kSequenceItems = 8;

  TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;
  ~TweenManager();

  // [SECTION] Creating tweens. `To` reads the start through the getter when the tween starts playing;
  // `FromTo` starts from the given value. Rotations take the shortest path.
  Tween To(Getter<float> getter, Setter<float> setter, float end, float duration);
  Tween To(Getter<Vector2> getter, Setter<Vector2> setter, Vector2 end, float duration);
  Tween To(Getter<Vector3> getter, Setter<Vector3> setter, Vector3 end, float duration);
  Tween To(Getter<Color> getter, Setter<Color> setter, Color end, float duration);
  Tween To(Getter<Quaternion> getter, Setter<Quaternion> setter, Quaternion end, float duration);
  Tween FromTo(Setter<float> setter, float start, float end, float duration);
  Tween FromTo(Setter<Vector2> setter, Vector2 start, Vector2 end, float duration);
  Tween FromTo(Setter<Vector3> setter, Vector3 start, Vector3 end, float duration);
  Tween FromTo(Setter<Color> setter, Color start, Color end, float duration);
  Tween FromTo(Setter<Quaternion> setter, Quaternion start, Quaternion end, float duration);
  // A tween that drives `body` (punch, shake and jump are made this way).
  Tween Custom(std::unique_ptr<TweenBody> body, float duration);
  Sequence NewSequence();

  // [SECTION] By target (a null target matches nothing). Tweens inside sequences count too.
  void KillAll(const void* target, bool complete = false);
  void CompleteAll(const void* target, bool withCallbacks = true);
  bool IsTweening(const void* target) const;
  // Ends every tween without callbacks (a scene being torn down).
  void Clear();

  // [SECTION] Frame loop.
  // Step 5 of the frame: advance by the frame's game-time and unscaled steps.
  void Update(float deltaTime, float unscaledDeltaTime);
  // Ends every tween aimed at `target` without completing it or running callbacks (the target is going away).
  void Forget(const void* target);
  // Tweens and sequences alive at the top level (tweens inside a sequence are not counted).
  std::size_t ActiveCount() const { return _alive; }
  // Slots in the pool, free ones included.
  std::size_t PoolSize() const { return _slots.size(); }
  // Makes room for `tweens` alive at once (sequences and the tweens inside them included), `sequences` of them
  // sequences, so that reaching those counts takes nothing from the heap.
  void Reserve(std::size_t tweens, std::size_t sequences);

 private:
  friend class Tween;
  friend class Sequence;
  static constexpr std::int32_t kNoParent = -1;

  struct Item {
    float at = 0;      // where it was placed on the timeline
    float start = 0;   // when it starts playing (at + the tween's delay)
    float length = 0;  // the tween's passes together; 0 for a callback
    std::uint32_t slot = 0;
    std::uint64_t id = 0;  // 0 for a callback
    std::function<void()> callback;
    bool done = false;  // finished in this pass (forward) or rewound (backward)
  };

  struct Slot {
    std::uint64_t id = 0;  // 0 while free
    bool alive = false;
    bool touched = false;  // the manager has advanced it at least once
    bool started = false;  // past its delay; Begin has run
    bool isSequence = false;
    bool unscaled = false;
    bool relative = false;
    std::int32_t parent = kNoParent;
    const void* target = nullptr;
    float duration = 0;
    float delay = 0;
    float delayLeft = 0;
    Ease ease = kDefaultEase;
    int loops = 1;  // -1: endless
    LoopType loopType = LoopType::Restart;
    double played = 0;  // seconds since it started playing
    std::int64_t lastPass = -1;
    double lastTime = 0;    // sequences: timeline position at the last update
    bool backward = false;  // sequences: the timeline last moved backwards
    float lastAt = 0;       // sequences: where the last tween was placed (for Join)
    std::unique_ptr<TweenBody> body;
    std::function<void()> onUpdate, onComplete, onKill;
    std::vector<Item> items;  // sequences, ordered by `at`
  };

  struct Entry {
    std::uint32_t slot;
    std::uint64_t id;
  };

  static bool IsLive(const TweenManager* manager);
  template <class T>
  Tween MakeValue(Getter<T> getter, Setter<T> setter, T start, T end, float duration, const char* what);
  std::uint32_t NewSlot();
  // A new slot at the end of the pool, with the lists that hold slot numbers grown to match, so that no later
  // push onto them reaches the heap.
  std::uint32_t GrowPool();
  // A new timeline list with room, counted among those made; and one from the spare ones (or new).
  std::vector<Item> NewItemList();
  std::vector<Item> TakeItemList();
  Slot* Find(std::uint32_t slot, std::uint64_t id);
  const Slot* Find(std::uint32_t slot, std::uint64_t id) const;
  bool Alive(std::uint32_t slot, std::uint64_t id) const { return Find(slot, id) != nullptr; }

  void Advance(std::uint32_t slot, float dt);
  void Begin(std::uint32_t slot);
  void ApplyLocal(std::uint32_t slot, double local, bool callbacks);
  void ApplyPass(std::uint32_t slot, std::int64_t pass, double passT, bool callbacks);
  void GotoSequence(std::uint32_t slot, std::int64_t pass, float t, bool callbacks);
  bool PlayTimeline(std::uint32_t sequence, double time, bool backward, bool callbacks);
  // One timeline item's tween, started if it has not, moved to `local`, its update callback run.
  enum class ItemStep { APPLIED, GONE, SEQUENCE_ENDED };
  ItemStep StartAndApply(std::uint32_t sequence, std::uint64_t sequenceId, Item& item, double local, bool callbacks,
                         Slot*& tween);
  void Rewind(std::uint32_t sequence);
  double Length(const Slot& s) const;
  void CompleteSlot(std::uint32_t slot, bool withCallbacks);
  void End(std::uint32_t slot, bool callbacks);
  void AddToSequence(std::uint32_t sequence, Tween tween, float at, const char* what);
  void AddCallback(std::uint32_t sequence, float at, std::function<void()> callback, const char* what);
  void Matching(const void* target, std::vector<Entry>& out) const;
  static void InsertItem(std::vector<Item>& items, Item item);
  // A list of matches kept for the next KillAll / CompleteAll, one per nesting depth (a callback may call them).
  std::vector<Entry>& MatchList();
  void MatchingIn(const Slot& sequence, const void* target, std::vector<Entry>& out) const;
  void Compact();

  std::deque<Slot> _slots;    // a deque, so a slot does not move while its callback runs
  std::vector<Entry> _order;  // top-level tweens in creation order
  std::vector<std::uint32_t> _free;
  std::vector<std::uint32_t> _dead;  // ended, freed at the end of the next update
  std::size_t _alive = 0;
  int _depth = 0;  // > 0 while an update runs
  std::deque<std::vector<Entry>> _matchLists;
  std::size_t _matchDepth = 0;
  std::vector<std::vector<Item>> _spareItemLists;  // emptied timelines of freed sequences, room kept
  std::size_t _itemLists = 0;                       // timeline lists made; the spares' list has room for all
};

}  // namespace gd
