// Small generic helpers used across the game: null-safe invokes, random picks, list helpers, the counters'
// punch-scale pop, bool / integer conversion and the descendants of a transform.
//
// Sequences are std::vector (or any range for the reading helpers); results are new vectors. A broken
// precondition (picking from an empty sequence, a chunk size below 1, a null transform) logs an error that says
// what to do and returns a neutral value.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <ranges>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "game/base/Hook.h"
#include "platform/core/Check.h"
#include "platform/core/Random.h"

namespace gd {
class Transform;
}

namespace game::QuillExtensionMethods {

// --- Null-safe invokes -----------------------------------------------------------------------------------------

// Calls every callback of the list in subscription order; an empty or absent list does nothing.
template <class... Args>
void SafeInvoke(const CallbackList<Args...>& callbacks, std::type_identity_t<Args>... args) {
  callbacks.Invoke(args...);
}
template <class... Args>
void SafeInvoke(const CallbackList<Args...>* callbacks, std::type_identity_t<Args>... args) {
  if (callbacks) callbacks->Invoke(args...);
}
// A plain callback or a static slot: called when set.
template <class... Args>
void SafeInvoke(const std::function<void(Args...)>& callback, std::type_identity_t<Args>... args) {
  if (callback) callback(args...);
}
template <class... Args>
void SafeInvoke(const Slot<Args...>& slot, std::type_identity_t<Args>... args) {
  slot(args...);
}

// --- Random picks ------------------------------------------------------------------------------------------------

// The same elements in a uniformly random order: each gets a fresh random identifier as its sort key.
template <std::ranges::input_range R>
std::vector<std::ranges::range_value_t<R>> Shuffle(const R& source) {
  using T = std::ranges::range_value_t<R>;
  std::vector<std::pair<gd::Guid, std::size_t>> keys;
  std::vector<const T*> items;
  for (const T& item : source) {
    keys.emplace_back(gd::Random::NewGuid(), items.size());
    items.push_back(&item);
  }
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<T> out;
  out.reserve(keys.size());
  for (const auto& key : keys) out.push_back(*items[key.second]);
  return out;
}

// `count` elements in random order (all of them when there are fewer; none for a count below 1).
template <std::ranges::input_range R>
std::vector<std::ranges::range_value_t<R>> PickRandom(const R& source, int count) {
  std::vector<std::ranges::range_value_t<R>> out = Shuffle(source);
  // Only ever shortened: erase, not resize, whose growing branch GCC 12 at -O2 warns about (-Warray-bounds).
  const std::size_t keep = std::min(out.size(), static_cast<std::size_t>(std::max(count, 0)));
  out.erase(out.begin() + static_cast<std::ptrdiff_t>(keep), out.end());
  return out;
}

// One element at random. An empty source has nothing to pick: that logs an error and gives a default value.
template <std::ranges::input_range R>
requires std::is_default_constructible_v<std::ranges::range_value_t<R>> std::ranges::range_value_t<R> PickRandom(
    const R& source) {
  std::vector<std::ranges::range_value_t<R>> one = PickRandom(source, 1);
  if (!GD_CHECK(!one.empty(), "QuillExtensionMethods.PickRandom: the sequence is empty, so there is no element to "
                              "pick; check that it has elements before picking one"))
    return {};
  return std::move(one.front());
}

// --- List helpers ------------------------------------------------------------------------------------------------

// The clones of the elements, in order: each element's own Clone() where it has one, otherwise a copy.
template <class T>
auto Clone(const std::vector<T>& listToClone) {
  if constexpr (requires(const T& t) { t.Clone(); }) {
    std::vector<decltype(std::declval<const T&>().Clone())> out;
    out.reserve(listToClone.size());
    for (const T& item : listToClone) out.push_back(item.Clone());
    return out;
  } else {
    return std::vector<T>(listToClone);
  }
}

// The last `n` elements, or all of them when there are fewer; none for n below 1.
template <std::ranges::input_range R>
std::vector<std::ranges::range_value_t<R>> TakeLast(const R& source, int n) {
  std::vector<std::ranges::range_value_t<R>> all(std::ranges::begin(source), std::ranges::end(source));
  std::size_t keep = std::min(all.size(), static_cast<std::size_t>(std::max(n, 0)));
  all.erase(all.begin(), all.end() - static_cast<std::ptrdiff_t>(keep));
  return all;
}

// Element i goes to chunk i / chunkSize; the last chunk may be shorter. A chunk size below 1 gives no chunks.
template <class T>
std::vector<std::vector<T>> ChunkBy(const std::vector<T>& source, int chunkSize) {
  std::vector<std::vector<T>> chunks;
  if (!GD_CHECK(chunkSize >= 1, "QuillExtensionMethods.ChunkBy: chunk size " + std::to_string(chunkSize) +
                                    " is below 1; pass a chunk size of at least 1"))
    return chunks;
  std::size_t size = static_cast<std::size_t>(chunkSize);
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (i % size == 0) chunks.emplace_back().reserve(std::min(size, source.size() - i));
    chunks.back().push_back(source[i]);
  }
  return chunks;
}

// --- Conversions -------------------------------------------------------------------------------------------------

inline std::int32_t ToInt(bool source) { return source ? 1 : 0; }
// True only for values above zero.
inline bool ToBool(std::int32_t source) { return source > 0; }

// --- Transforms --------------------------------------------------------------------------------------------------

// Pops `target` once: completes its running tweens at once (without their callbacks), then punches its local
// scale out by half of itself and back over 0.25 s. Calls in quick succession never drift the scale.
void PunchScale(gd::Transform* target);

// Every descendant of `lookUpTransform` (not itself), depth first, each before its own children.
std::vector<gd::Transform*> GetSubChilds(const gd::Transform* lookUpTransform);
// Appends the descendants of `lookUpTransform` to `children` in the order GetSubChilds gives them.
void LookUpChilds(const gd::Transform* lookUpTransform, std::vector<gd::Transform*>& children);

}  // namespace game::QuillExtensionMethods
