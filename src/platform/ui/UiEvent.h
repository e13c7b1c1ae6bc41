// A widget's listener list (a button's onClick, a toggle's onValueChanged). Listeners run in the order they were
// added, over a copy, so a listener added or removed during an Invoke takes effect from the next one.
#pragma once

#include <array>
#include <functional>
#include <memory>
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
    _listeners.push_back({++_lastId, std::make_shared<Listener>(std::move(listener))});
    return _lastId;
  }
  void RemoveListener(int id) {
    std::erase_if(_listeners, [id](const Entry& e) { return e.id == id; });
  }
  void RemoveAllListeners() { _listeners.clear(); }
  int listenerCount() const { return static_cast<int>(_listeners.size()); }

  // The copy holds the listeners themselves, so one removed meanwhile still runs this time, and it lives on the
  // stack when there are a few (a button has one or two), so a tap's click takes nothing from the heap. Nothing
  // of the event is touched after the first call: a listener may destroy the widget that owns it.
  void Invoke(Args... args) const {
    constexpr std::size_t kOnStack = 4;
    const std::size_t n = _listeners.size();
    if (n <= kOnStack) {
      std::array<std::shared_ptr<Listener>, kOnStack> copy;
      for (std::size_t i = 0; i < n; ++i) copy[i] = _listeners[i].call;
      for (std::size_t i = 0; i < n; ++i) (*copy[i])(args...);
      return;
    }
    std::vector<std::shared_ptr<Listener>> copy;
    copy.reserve(n);
    for (const Entry& e : _listeners) copy.push_back(e.call);
    for (const auto& call : copy) (*call)(args...);
  }

 private:
  struct Entry {
    int id;
    std::shared_ptr<Listener> call;
  };
  std::vector<Entry> _listeners;
  int _lastId = 0;
};

}  // namespace gd
