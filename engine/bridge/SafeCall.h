#pragma once
// The one guard around every method the library calls on an engine object: no exception may
// unwind into the library, so everything is caught here and turned into a result code. The
// exception itself is kept (TVazKeptFailure), and whoever called the library raises it when
// the library's call fails, in place of an error rebuilt from the bare code.
#include <exception>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

#include "Types.h"

namespace vaz {

// The result code for an exception caught at the library border. Never throws. A stream
// error maps to the errno value it carries (E_FAIL when it carries none).
HRESULT SafeCallException(const std::exception_ptr& Error) noexcept;

// The first failure the guarded methods of the objects sharing it raised during one call of
// the library. The library calls from several threads at once, so it is locked. A cancellation
// is not kept: the library's E_ABORT says all of it.
class TVazKeptFailure {
 public:
  void Keep(const std::exception_ptr& Error) noexcept;
  // Forgets what an earlier call kept; a new call of the library starts.
  void Clear() noexcept;
  std::exception_ptr Failure() const;
  // After Result, the library's answer to a call over the objects keeping here: raises the
  // kept failure when Result failed, so that the caller sees the cause ("Cannot open file
  // "x". Permission denied", the user's own exception from an event) and not the code.
  // Nothing happens when the call passed or nothing was kept.
  void RaiseFor(HRESULT Result);

 private:
  mutable std::mutex FLock;
  std::exception_ptr FFailure;
};

using TVazKeptFailures = std::shared_ptr<TVazKeptFailure>;

// Body returns void (S_OK when it ends normally) or an HRESULT of its own (for success codes
// such as S_FALSE). MapException turns a caught exception into the code.
template <class F, class M>
HRESULT SafeCallWith(F&& Body, M&& MapException) noexcept {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
      std::forward<F>(Body)();
      return S_OK;
    } else {
      return static_cast<HRESULT>(std::forward<F>(Body)());
    }
  } catch (...) {
    return MapException(std::current_exception());
  }
}

// The guard for a body outside an object: what it raises is kept in Kept.
template <class F>
HRESULT SafeCall(F&& Body, TVazKeptFailure& Kept) noexcept {
  return SafeCallWith(std::forward<F>(Body), [&Kept](const std::exception_ptr& E) noexcept {
    Kept.Keep(E);
    return SafeCallException(E);
  });
}

}  // namespace vaz
