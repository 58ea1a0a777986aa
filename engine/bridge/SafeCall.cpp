#include "SafeCall.h"

#include <vazarchive/model/Errors.h>

#include <cerrno>
#include <new>
#include <string_view>

namespace vaz {

namespace {

bool EndsWith(std::string_view text, std::string_view tail) {
  return !tail.empty() && text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

HRESULT SafeCallException(const std::exception_ptr& error) noexcept {
  // Taken first: the code is what the last failing call left, before anything else runs.
  const int lastError = errno;
  try {
    std::rethrow_exception(error);
  } catch (const ENotImplemented&) {
    return E_NOTIMPL;
  } catch (const EArgumentException&) {
    return E_INVALIDARG;
  } catch (const EOutOfMemory&) {
    return E_OUTOFMEMORY;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const EVazCompressionCancelled&) {
    return E_ABORT;
  } catch (const EOSError& e) {
    return HResultFromErrno(e.ErrorCode());
  } catch (const EStreamError& e) {
    try {
      if (lastError != 0 && EndsWith(e.Message(), SysErrorMessage(lastError))) return HResultFromErrno(lastError);
    } catch (...) {
    }
    return E_FAIL;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

}  // namespace vaz
