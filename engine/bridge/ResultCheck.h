#pragma once
// Library result codes becoming engine errors: the one check of the plain functions and of
// IInArchive::Open, and the one check of every other method called on a library object.
#include <string>

#include "Types.h"

namespace vaz {

// S_OK and E_ABORT pass; S_FALSE raises EVazCompressionFalse; anything else raises
// EVazCompressionError, both with "Sevenzip: Error result (XXXXXXXX) "text"".
void CheckSevenzipResult(HRESULT Code);

// A negative result raises EOleException carrying the code; 0 and above, S_FALSE included, pass.
void CheckSevenzipCall(HRESULT Code);

// The system's text for a result code. This platform has no message table for COM codes, so
// the codes the library and the engine use are named here, and the errno-based codes the engine
// makes from OS errors get the text of their errno.
std::string SevenzipResultMessage(HRESULT Code);

}  // namespace vaz
