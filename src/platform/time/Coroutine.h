// One include for C++20 coroutines: the standard header where the library has it, the experimental one where it
// does not (the web toolchain's libc++).
#pragma once

#if __has_include(<coroutine>) && !defined(GD_EXPERIMENTAL_COROUTINES)
#include <coroutine>
namespace gd::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace gd::coro
#else
#include <experimental/coroutine>
namespace gd::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace gd::coro
#endif
