// The library writes whole property values of its own size: a guard placed right after every
// record it fills must come back untouched. A record declared smaller than the library's (16
// bytes where Windows' is 24) shows here as an overwritten guard.
#include <gtest/gtest.h>

#include <cstring>

#include "LoadedLibrary.h"
#include "PropIds.h"
#include "Values.h"

namespace vaz {
namespace {

constexpr uint64_t kGuard = 0xA5C3E1F00F1E3C5Aull;

struct TGuardedValue {
  PROPVARIANT Value{};
  uint64_t Guard[4] = {kGuard, kGuard, kGuard, kGuard};

  bool Intact() const {
    for (uint64_t word : Guard)
      if (word != kGuard) return false;
    return true;
  }
  void Clear() {
    SevenzipFunctions().VariantClear(&Value);
    Value = PROPVARIANT{};
  }
};

class PropVariantGuard : public TLoadedLibraryTest {};

TEST_F(PropVariantGuard, HandlerMethodAndModuleValuesStayInTheirRecord) {
  UInt32 formats = 0, methods = 0;
  ASSERT_EQ(Lib().GetNumberOfFormats(&formats), S_OK);
  ASSERT_EQ(Lib().GetNumberOfMethods(&methods), S_OK);
  int filled = 0;
  for (UInt32 format = 0; format < formats; ++format) {
    for (PROPID id = 0; id <= 20; ++id) {
      TGuardedValue value;
      if (Lib().GetHandlerProperty2(format, id, &value.Value) == S_OK && value.Value.vt != VT_EMPTY) ++filled;
      EXPECT_TRUE(value.Intact()) << "format " << format << ", property " << id;
      value.Clear();
    }
  }
  for (UInt32 method = 0; method < methods; ++method) {
    for (PROPID id = 0; id <= 10; ++id) {
      TGuardedValue value;
      if (Lib().GetMethodProperty(method, id, &value.Value) == S_OK && value.Value.vt != VT_EMPTY) ++filled;
      EXPECT_TRUE(value.Intact()) << "method " << method << ", property " << id;
      value.Clear();
    }
  }
  for (PROPID id = 0; id <= 2; ++id) {
    TGuardedValue value;
    Lib().GetModuleProp(id, &value.Value);
    EXPECT_TRUE(value.Intact()) << "module property " << id;
    value.Clear();
  }
  EXPECT_GT(filled, 100);
}

// The value record itself: a FILETIME carries its precision in the first reserved word, a
// 64-bit number at offset 8, the same place on both systems.
TEST(PropVariantLayout, ValueSitsAtOffsetEight) {
  EXPECT_EQ(offsetof(PROPVARIANT, uhVal), 8u);
  EXPECT_EQ(offsetof(PROPVARIANT, bstrVal), 8u);
  EXPECT_EQ(sizeof(PROPVARIANT), sizeof(void*) == 8 && sizeof(wchar_t) == 2 ? 24u : 16u);
}

}  // namespace
}  // namespace vaz
