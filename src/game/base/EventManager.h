// A typed event channel: a fixed set of named events, each with an ordered list of no-argument callbacks, picked
// by an enumeration value. The character's channel, each car's channel and the analytics channel are instances.
//
// Subscriptions last as long as the channel (there is no unsubscribe). Subscribing to or raising a type that has no
// event in the channel does nothing. A listener may raise another event, or the same one, on the same channel: the
// inner raise runs to completion before the outer one goes on.
#pragma once

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "game/base/Hook.h"

namespace game {

// One event of a channel: its type and its subscribers in subscription order.
template <class EventType>
class GameEvent {
 public:
  explicit GameEvent(EventType eventType) : _eventType(eventType) {}

  void SubscribeToEvent(std::function<void()> callback) { _onEvent.Add(std::move(callback)); }
  void InvokeEvent() const { _onEvent.Invoke(); }
  EventType GetEventType() const { return _eventType; }
  std::size_t SubscriberCount() const { return _onEvent.Count(); }

 private:
  EventType _eventType;
  CallbackList<> _onEvent;
};

template <class EventType>
class EventManager {
 public:
  using Event = GameEvent<EventType>;

  // One event per entry of `order`, in that order; the list never changes afterwards.
  explicit EventManager(std::initializer_list<EventType> order) {
    _events.reserve(order.size());
    for (EventType t : order) _events.emplace_back(t);
  }
  EventManager(const EventManager&) = delete;
  EventManager& operator=(const EventManager&) = delete;

  void SubscribeEvent(EventType eventType, std::function<void()> callback) {
    if (Event* e = Find(eventType)) e->SubscribeToEvent(std::move(callback));
  }
  void InvokeEvent(EventType eventType) const {
    if (const Event* e = Find(eventType)) e->InvokeEvent();
  }

  const std::vector<Event>& events() const { return _events; }

 private:
  // The first event of the type, as the list is fixed at construction.
  Event* Find(EventType eventType) {
    for (Event& e : _events)
      if (e.GetEventType() == eventType) return &e;
    return nullptr;
  }
  const Event* Find(EventType eventType) const { return const_cast<EventManager*>(this)->Find(eventType); }

  std::vector<Event> _events;
};

}  // namespace game
