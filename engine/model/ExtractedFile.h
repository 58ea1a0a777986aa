#pragma once
// An item the engine extracts into a file of its own: the temporary file in the target's
// folder, and how it is to take the target's name once its data is complete and checked.
#include <sys/types.h>

#include <memory>

#include "platform/ReplacingFileStream.h"

namespace vaz {

struct TVazExtractedFile {
  std::unique_ptr<TReplacingFileStream> Stream;
  mode_t Mode = 0644;  // the archive's mode with the umask applied, set-id bits dropped
  bool Replace = true;  // false: the name was free when checked and must still be
};

}  // namespace vaz
