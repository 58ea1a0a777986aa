/*
 * Turns library result codes into exceptions, with two degrees of strictness, and words both kinds
 * from one table of texts. CheckSevenzipResult compares exact codes, while CheckSevenzipCall looks
 * only at whether the code is a failure.
 */
#include "ResultCheck.h"

#include <cstdio>

#include <vazarchive/model/Errors.h>
#include <vazarchive/platform/Errors.h>

namespace vaz {

namespace {

std::string FormatErrorResult(HRESULT Code, const std::string& Text) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(Code));
  return std::string("Sevenzip: Error result (") + hex + ") \"" + Text + "\"";
}

}  // namespace

std::string SevenzipResultMessage(HRESULT Code) {
  // The named codes must be tried before the errno range: E_OUTOFMEMORY is 0x8007000E, so the test
  // below would take it for errno 14 and give the wrong text.
  switch (Code) {
    case S_OK: return "The operation completed successfully";
    case S_FALSE: return "S_FALSE";
    case E_NOTIMPL: return "Not implemented";
    case E_NOINTERFACE: return "No such interface supported";
    case E_ABORT: return "Operation aborted";
    case E_FAIL: return "Unspecified error";
    case E_UNEXPECTED: return "Catastrophic failure";
    case E_INVALIDARG: return "The parameter is incorrect";
    case E_OUTOFMEMORY: return "Not enough memory resources are available to complete this operation";
    case CLASS_E_CLASSNOTAVAILABLE: return "ClassFactory cannot supply requested class";
    default: break;
  }
  // The facility the engine uses for errno values (HResultFromErrno).
  if ((static_cast<uint32_t>(Code) & 0xFFFF0000u) == 0x80070000u)
    return SysErrorMessage(static_cast<int>(static_cast<uint32_t>(Code) & 0xFFFFu));
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(Code));
  return std::string("Unknown error ") + hex;
}

void CheckSevenzipResult(HRESULT Code) {
  // A cancelled call returns normally here, so a caller that must tell it from success has to look
  // at the code itself.
  if (Code == S_OK || Code == E_ABORT) return;
  if (Code == S_FALSE) throw EVazCompressionFalse(FormatErrorResult(Code, "S_FALSE"));
  // E_FAIL, for example, reads: Sevenzip: Error result (80004005) "Unspecified error".
  throw EVazCompressionError(FormatErrorResult(Code, SevenzipResultMessage(Code)));
}

void CheckSevenzipCall(HRESULT Code) {
  if (Failed(Code)) throw EOleException(Code, SevenzipResultMessage(Code));
}

}  // namespace vaz
