#pragma once
// The one place that reaches the coroutine library. Compilers that announce the standard
// coroutine feature get <coroutine>; clang 14 with libc++ 14 (the web toolchain) still uses the
// Coroutines TS spelling in <experimental/coroutine>.
#if defined(__cpp_impl_coroutine) && __has_include(<coroutine>)
#include <coroutine>
namespace fb::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace fb::coro
#else
#include <experimental/coroutine>
namespace fb::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace fb::coro
#endif
