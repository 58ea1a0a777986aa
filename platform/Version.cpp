/*
 * Returns the version text that the macro VAZARCHIVE_VERSION holds at build time.
 */
#include <vazarchive/Version.h>

namespace vaz {

const char* VazarchiveVersion() noexcept { return VAZARCHIVE_VERSION; }

}  // namespace vaz
