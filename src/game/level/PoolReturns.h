// Counts the pooled objects given back to their pool (each Deactivate). The pool remembers, per kind, where the
// first idle object can be; any return since then may have freed one earlier in the list, so the pool looks again
// from the start. Between returns (a whole generation) hand-outs go on from where the last one stopped.
#pragma once

#include <cstdint>

namespace game {

inline std::uint64_t& PoolReturns() {
  static std::uint64_t returns = 0;
  return returns;
}
inline void CountPoolReturn() { ++PoolReturns(); }

}  // namespace game
