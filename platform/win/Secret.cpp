/*
 * Clears memory through SecureZeroMemory, whose writes the compiler may not drop.
 */
#include <vazarchive/platform/Secret.h>

#include "WinText.h"

namespace vaz {

void WipeMemory(void* data, size_t size) noexcept {
  if (size != 0) ::SecureZeroMemory(data, size);
}

}  // namespace vaz
