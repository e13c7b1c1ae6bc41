#include "game/base/GameStatics.h"

#include <utility>
#include <vector>

namespace game {
namespace {

struct Entry {
  std::uint64_t id;
  std::function<void()> reset;
};

struct Registry {
  std::vector<Entry> entries;
  std::uint64_t nextId = 1;
};

// Built on first use, so statics of any translation unit may register during static initialisation.
Registry& Resets() {
  static Registry registry;
  return registry;
}

}  // namespace

void ResetStatics() {
  // A reset may free an object that owns a registered static (removing its entry) or create one (adding an
  // entry): walk the ids present now and look each one up again before calling it.
  std::vector<std::uint64_t> ids;
  ids.reserve(Resets().entries.size());
  for (const Entry& e : Resets().entries) ids.push_back(e.id);
  for (std::uint64_t id : ids) {
    std::function<void()> reset;
    for (const Entry& e : Resets().entries)
      if (e.id == id) reset = e.reset;
    if (reset) reset();
  }
}

StaticReset::StaticReset(std::function<void()> reset) : _id(Resets().nextId++) {
  Resets().entries.push_back({_id, std::move(reset)});
}

StaticReset::~StaticReset() {
  std::vector<Entry>& entries = Resets().entries;
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->id == _id) {
      entries.erase(it);
      return;
    }
  }
}

}  // namespace game
