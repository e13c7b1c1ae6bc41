// A widget's listener list (a button's onClick, a toggle's onValueChanged). Listeners run in the order they were
// added, over a copy, so a listener added or removed during an Invoke takes effect from the next one.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace gd {

template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  // Returns an id for RemoveListener.
  int AddListener(Listener listener) {
    if (!listener) return 0;
    _listeners.push_back({++_lastId, std::move(listener)});
    return _lastId;
  }
  void RemoveListener(int id) {
    std::erase_if(_listeners, [id](const Entry& e) { return e.id == id; });
  }
  void RemoveAllListeners() { _listeners.clear(); }
  int listenerCount() const { return static_cast<int>(_listeners.size()); }

  void Invoke(Args... args) const {
    std::vector<Entry> copy = _listeners;
    for (const Entry& e : copy) e.call(args...);
  }

 private:
  struct Entry {
    int id;
    Listener call;
  };
  std::vector<Entry> _listeners;
  int _lastId = 0;
};

}  // namespace gd
