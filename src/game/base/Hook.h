// Ordered callback lists.
//
// CallbackList<Args...>: callbacks run in the order they were added; the same callback may be added more than once
// and then runs once per addition. An invocation runs over the list as it was when the invocation began, so a
// callback added meanwhile runs from the next invocation on. A callback removed meanwhile is not called any more,
// not even later in the same invocation: a listener that has just unsubscribed (say, from OnDisable) never hears
// another call. Invoking an empty list does nothing; invoking allocates nothing.
//
// A callback added with a component as its owner lives as long as the component: once it is destroyed the entry is
// never called again and leaves the list at its next change, so a listener that forgets to unsubscribe costs
// nothing and runs nothing.
//
// Hook<Args...>: a CallbackList for the game's static hooks. Every Hook is emptied by ResetStatics(), so each test
// starts with no listeners. Use a plain CallbackList for lists owned by an object (event channels, say).
//
// Slot<Args...>: the game's static single-callback slots (the last setter wins); emptied by ResetStatics() too.
//
//   static inline Hook<int> OnMoneyChanged;
//   CallbackId id = OnMoneyChanged.Add([this](int m) { Refresh(m); });   // or Add(this, ...) + RemoveAll(this)
//   OnMoneyChanged.Invoke(25);
//   OnMoneyChanged.Remove(id);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "game/base/GameStatics.h"
#include "platform/core/BlockPool.h"
#include "platform/scene/Component.h"

namespace game {

// Names one addition to a callback list; empty when nothing was added (a null callback).
struct CallbackId {
  std::uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const CallbackId&) const = default;
};

template <class... Args>
class CallbackList {
 public:
  using Callback = std::function<void(Args...)>;

  CallbackList() = default;
  CallbackList(const CallbackList&) = delete;
  CallbackList& operator=(const CallbackList&) = delete;
  CallbackList(CallbackList&&) noexcept = default;
  CallbackList& operator=(CallbackList&&) noexcept = default;

  // Appends `callback`; a null callback is dropped. `owner` (optional) lets RemoveAll take back all of an
  // object's callbacks at once; a component owner also ends the entry when it is destroyed.
  CallbackId Add(Callback callback) { return Append(nullptr, {}, std::move(callback)); }
  CallbackId Add(const void* owner, Callback callback) { return Append(owner, {}, std::move(callback)); }
  CallbackId Add(const gd::Component* owner, Callback callback) {
    return Append(owner, owner ? owner->Life() : std::weak_ptr<const bool>(), std::move(callback));
  }

  // Removes the one addition named by `id`; unknown or empty ids are ignored.
  void Remove(CallbackId id) {
    RemoveIf([&](const Entry& e) { return id && e.id == id.value; });
  }
  // Removes every callback added with this owner.
  void RemoveAll(const void* owner) {
    if (owner) RemoveIf([&](const Entry& e) { return e.owner == owner; });
  }
  void Clear() {
    RemoveIf([](const Entry&) { return true; });
  }

  std::size_t Count() const { return _list ? _list->size() : 0; }
  bool Empty() const { return Count() == 0; }

  void Invoke(Args... args) const {
    std::shared_ptr<const List> snapshot = _list;  // keeps the entries alive whatever the callbacks do
    if (!snapshot) return;
    for (const std::shared_ptr<Entry>& e : *snapshot)
      if (e->Live()) e->callback(args...);
  }

 private:
  struct Entry {
    Callback callback;
    const void* owner;
    std::weak_ptr<const bool> life;  // the component owner's; empty for any other owner
    bool guarded;
    std::uint64_t id;
    bool removed;

    bool Live() const { return !removed && !(guarded && life.expired()); }
  };
  // Entries and lists come from the block pool: a listener added at a level's end (or on any event) takes
  // nothing from the heap once the game has had as many.
  using List = std::vector<std::shared_ptr<Entry>, gd::PoolAllocator<std::shared_ptr<Entry>>>;
  static std::shared_ptr<List> NewList(std::size_t room) {
    auto list = std::allocate_shared<List>(gd::PoolAllocator<List>{});
    list->reserve(room);
    return list;
  }

  CallbackId Append(const void* owner, std::weak_ptr<const bool> life, Callback callback) {
    if (!callback) return {};
    const bool guarded = !life.expired();
    auto entry = std::allocate_shared<Entry>(gd::PoolAllocator<Entry>{},
                                             Entry{std::move(callback), owner, std::move(life), guarded, NextId(), false});
    auto list = NewList(Count() + 1);
    if (_list)  // the entries of destroyed owners go with the copy
      for (const std::shared_ptr<Entry>& e : *_list)
        if (e->Live()) list->push_back(e);
    list->push_back(std::move(entry));
    CallbackId id{list->back()->id};
    _list = std::move(list);
    return id;
  }

  static std::uint64_t NextId() {
    static std::uint64_t next = 0;
    return ++next;
  }

  template <class Pred>
  void RemoveIf(Pred pred) {
    if (!_list) return;
    auto kept = NewList(_list->size());
    for (const std::shared_ptr<Entry>& e : *_list) {
      if (pred(*e) || !e->Live())
        e->removed = true;
      else
        kept->push_back(e);
    }
    if (kept->size() == _list->size()) return;
    _list = kept->empty() ? nullptr : std::move(kept);
  }

  // Replaced as a whole on every change, never edited in place: an invocation under way keeps its own copy.
  std::shared_ptr<const List> _list;
};

template <class... Args>
class Hook : public CallbackList<Args...> {
 public:
  Hook() : _reset([this] { this->Clear(); }) {}
  Hook(const Hook&) = delete;
  Hook& operator=(const Hook&) = delete;

 private:
  StaticReset _reset;
};

// One callback or none. Set with a component owner, the slot empties itself when the component is destroyed.
template <class... Args>
class Slot {
 public:
  using Callback = std::function<void(Args...)>;

  Slot() : _reset([this] { Clear(); }) {}
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;

  void Set(const gd::Component* owner, Callback callback) {
    _callback = std::move(callback);
    _life = owner && _callback ? owner->Life() : std::weak_ptr<const bool>();
    _guarded = owner && _callback;
  }
  Slot& operator=(Callback callback) {  // no owner: a test's or a tool's stand-in
    Set(nullptr, std::move(callback));
    return *this;
  }
  void Clear() { Set(nullptr, nullptr); }

  // Set, and its owner (if any) still there.
  explicit operator bool() const { return _callback && !(_guarded && _life.expired()); }
  // Does nothing when empty.
  void operator()(Args... args) const {
    if (*this) _callback(args...);
  }

 private:
  Callback _callback;
  std::weak_ptr<const bool> _life;
  bool _guarded = false;
  StaticReset _reset;
};

}  // namespace game
