#pragma once
// The one guard around every method the library calls on an engine object: no exception may
// unwind into the library, so everything is caught here and turned into a result code.
#include <exception>
#include <type_traits>
#include <utility>

#include "engine/model/Errors.h"

namespace vaz {

// body returns void (S_OK when it ends normally) or an HRESULT of its own (for success codes
// such as S_FALSE). mapException turns a caught exception into the code.
template <class F, class M>
HRESULT SafeCallWith(F&& body, M&& mapException) noexcept {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
      std::forward<F>(body)();
      return S_OK;
    } else {
      return static_cast<HRESULT>(std::forward<F>(body)());
    }
  } catch (...) {
    return mapException(std::current_exception());
  }
}

template <class F>
HRESULT SafeCall(F&& body) noexcept {
  return SafeCallWith(std::forward<F>(body),
                      [](const std::exception_ptr& e) noexcept { return SafeCallException(e); });
}

}  // namespace vaz
