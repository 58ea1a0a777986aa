/*
 * Passes the library's totals, completed sizes and ratios on to the archive. A pending
 * cancellation or a false answer from the archive becomes one exception, which stops the library.
 */
#include "ProgressReport.h"

#include <vazarchive/model/CompressionArchive.h>
#include <vazarchive/model/Errors.h>

namespace vaz {

void RaiseUserAbort() { throw EVazCompressionCancelled("User abort"); }

void ReportTotal(TVazCompressionArchive& Archive, UInt64 Total) {
  Archive.SetProgressMax(static_cast<int64_t>(Total));
  if (Archive.CancelCurrentOperation()) RaiseUserAbort();
}

void ReportCompleted(TVazCompressionArchive& Archive, const UInt64* Value) {
  // The maximum is read back from the archive, where ReportTotal puts it.
  if (Value && !Archive.NotifyProgress(static_cast<int64_t>(*Value), Archive.ProgressMax())) RaiseUserAbort();
}

void ReportRatio(TVazCompressionArchive& Archive, const UInt64* InSize, const UInt64* OutSize) {
  const int64_t in = InSize ? static_cast<int64_t>(*InSize) : -1;
  const int64_t out = OutSize ? static_cast<int64_t>(*OutSize) : -1;
  if (!Archive.NotifyRatio(in, out)) RaiseUserAbort();
}

}  // namespace vaz
