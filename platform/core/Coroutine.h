#pragma once

// The coroutine library under one name: libc++ before 14 ships it only as
// <experimental/coroutine>, which the compiler also looks in for the promise traits.
#if __has_include(<coroutine>)
#include <coroutine>
namespace host::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace host::coro
#else
#include <experimental/coroutine>
namespace host::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace host::coro
#endif
