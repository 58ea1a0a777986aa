#include <vazarchive/platform/Secret.h>

#include "WinText.h"

namespace vaz {

void WipeMemory(void* Data, size_t Size) noexcept {
  if (Size != 0) ::SecureZeroMemory(Data, Size);
}

}  // namespace vaz
