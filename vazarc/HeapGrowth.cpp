#include "vazarc/HeapGrowth.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vaz::cli {

void GrowHeapsInLargeSteps() {
#if defined(__GLIBC__)
  // Measured on 8 handlers of a 20,000-entry zip: 16 MiB leaves some 25 growth calls of
  // 10,000, and the peak resident memory as it was.
  constexpr int kTopPad = 16 << 20;
  (void)::mallopt(M_TOP_PAD, kTopPad);
#endif
}

}  // namespace vaz::cli
