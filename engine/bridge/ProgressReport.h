#pragma once
// How the callbacks pass the library's progress reports on to the archive, and stop the
// library when the user cancelled: a report raises "User abort", which the guard turns into
// E_ABORT for the library.
#include "Types.h"

namespace vaz {

class TVazCompressionArchive;

[[noreturn]] void RaiseUserAbort();
// Stores the total as the progress maximum, then honours a pending cancellation.
void ReportTotal(TVazCompressionArchive& Archive, UInt64 Total);
// Nothing happens without a value.
void ReportCompleted(TVazCompressionArchive& Archive, const UInt64* Value);
// A missing size is passed on as -1.
void ReportRatio(TVazCompressionArchive& Archive, const UInt64* InSize, const UInt64* OutSize);

}  // namespace vaz
