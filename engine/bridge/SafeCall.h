#pragma once
// The one guard around every method the library calls on an engine object: no exception may
// unwind into the library, so everything is caught here and turned into a result code.
#include <exception>
#include <type_traits>
#include <utility>

#include "Types.h"

namespace vaz {

// The result code for an exception caught at the library border. Never throws.
// A file-stream error maps to its errno code only when its message ends with the system text
// of the errno still current at the catch; the message then proves which error it reports.
HRESULT SafeCallException(const std::exception_ptr& error) noexcept;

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
