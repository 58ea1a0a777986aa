#pragma once
// Extraction of one archive on several handlers at once: for formats whose items (zip) or
// blocks (7z) decode apart, the selected entries are cut into runs by block and by size, and
// handlers opened over the same volumes, each on its own thread and its own streams, take the
// runs one after another. The calling thread starts on the archive's own handler at once;
// the others join once they have opened. Where it does not pay (one block, few or small
// items, too little memory) or cannot be done alike (links, names given twice, an archive
// already found damaged, volumes that are no files), the caller extracts on one thread.
#include <optional>
#include <vector>

#include "ArchiveDamage.h"
#include "Interfaces.h"
#include "SafeCall.h"

namespace vaz {

class TVazCompressionArchive;

// Entries: the selected entry numbers, ascending; ItemOfEntry as for the extract callback.
// Nothing when the extraction is to run on one thread; else the outcome of the library (the
// first failure of a run, S_OK when none failed), with what the other handlers found wrong
// with the archive in Damage. No partly written file stays behind a failed run. The runs'
// callbacks and streams, and the threads of the other handlers, keep their failures in
// Failures, where the caller finds the cause of a failed outcome.
std::optional<HRESULT> ExtractInParallel(TVazCompressionArchive& Archive, IInArchive* Handler,
                                         const std::vector<UInt32>& Entries, const std::vector<int32_t>& ItemOfEntry,
                                         const TVazKeptFailures& Failures, TVazArchiveDamage& Damage);

}  // namespace vaz
