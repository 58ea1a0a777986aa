/*
 * Translates exceptions into result codes at the library border and keeps the first real failure,
 * so that it can be raised again once the library has returned.
 */
#include "SafeCall.h"

#include <vazarchive/model/Errors.h>

#include <new>

namespace vaz {

HRESULT SafeCallException(const std::exception_ptr& Error) noexcept {
  try {
    // Throwing the exception again is how its type is found; the handlers are tried from the top,
    // so a derived type must stand before its base.
    std::rethrow_exception(Error);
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
    return e.ErrorCode() != 0 ? HResultFromErrno(e.ErrorCode()) : E_FAIL;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

void TVazKeptFailure::Keep(const std::exception_ptr& Error) noexcept {
  // Rethrowing a null pointer is undefined, so it is turned away first.
  if (!Error) return;
  try {
    std::rethrow_exception(Error);
  } catch (const EVazCompressionCancelled&) {
    return;
  } catch (...) {
  }
  std::lock_guard<std::mutex> lock(FLock);
  if (!FFailure) FFailure = Error;
}

void TVazKeptFailure::Clear() noexcept {
  std::lock_guard<std::mutex> lock(FLock);
  FFailure = nullptr;
}

std::exception_ptr TVazKeptFailure::Failure() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FFailure;
}

void TVazKeptFailure::RaiseFor(HRESULT Result) {
  if (!Failed(Result)) return;
  std::exception_ptr failure;
  {
    std::lock_guard<std::mutex> lock(FLock);
    // Taken out under the lock and raised after it: a second call finds nothing and raises
    // nothing.
    failure = std::exchange(FFailure, nullptr);
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace vaz
