// Library results becoming engine errors, and the conversions of the library's property values.
#include <gtest/gtest.h>

#include <functional>

#include "ItemPropertyReaders.h"
#include "ResultCheck.h"
#include <vazarchive/model/Errors.h>
#include <vazarchive/platform/Errors.h>

namespace vaz {
namespace {

// For this check S_FALSE is an error and E_ABORT passes silently, the reverse of CheckSevenzipCall
// in the next test. Swapping the two functions at a call would hide one result and raise the
// other.
TEST(ResultCheck, PlainFunctionResults) {
  EXPECT_NO_THROW(CheckSevenzipResult(S_OK));
  EXPECT_NO_THROW(CheckSevenzipResult(E_ABORT));
  try {
    CheckSevenzipResult(S_FALSE);
    FAIL();
  } catch (const EVazCompressionFalse& e) {
    EXPECT_EQ(e.Message(), "Sevenzip: Error result (00000001) \"S_FALSE\"");
  }
  try {
    CheckSevenzipResult(E_FAIL);
    // This handler is there to fail the test: E_FAIL must raise the general error, not the class
    // kept for S_FALSE.
    FAIL();
  } catch (const EVazCompressionFalse&) {
    FAIL() << "not the false result";
  } catch (const EVazCompressionError& e) {
    EXPECT_EQ(e.Message(), "Sevenzip: Error result (80004005) \"Unspecified error\"");
  }
}

TEST(ResultCheck, CalledMethodResults) {
  EXPECT_NO_THROW(CheckSevenzipCall(S_OK));
  EXPECT_NO_THROW(CheckSevenzipCall(S_FALSE));
  try {
    CheckSevenzipCall(E_ABORT);
    FAIL();
  } catch (const EOleException& e) {
    EXPECT_EQ(e.ErrorCode(), E_ABORT);
    EXPECT_EQ(e.Message(), "Operation aborted");
  }
  try {
    // An errno wrapped in a result code comes back as the system's own text for it, without the
    // "Sevenzip:" prefix that the plain function check uses.
    CheckSevenzipCall(HResultFromErrno(ENOSPC));
    FAIL();
  } catch (const EOleException& e) {
    EXPECT_EQ(e.Message(), SysErrorMessage(ENOSPC));
  }
}

// Stores the raw bits in the 64-bit member whatever Type says, so a conversion must itself pick
// the width and sign that the type names. The same 0xFF reads as -1 for VT_I1 and as 255 for
// VT_UI1.
PROPVARIANT Value(VARTYPE Type, uint64_t Bits) {
  PROPVARIANT v{};
  v.vt = Type;
  v.uhVal = Bits;
  return v;
}

struct TextCase {
  VARTYPE Type;
  uint64_t Bits;
  const char* Expected;
};

TEST(PropertyValues, TextFromNumbers) {
  // The signed cases need sign extension from their own width: 0xFFFE as VT_I2 is 65534 - 65536 =
  // -2.
  const TextCase cases[] = {{VT_UI4, 4294967295u, "4294967295"}, {VT_I8, ~0ULL, "-1"},  {VT_I1, 0xFF, "-1"},
                            {VT_UI1, 0xFF, "255"},               {VT_I2, 0xFFFE, "-2"}, {VT_UI8, 42, "42"},
                            {VT_INT, 0xFFFFFFFF, "-1"},          {VT_UINT, 7, "7"}};
  for (const TextCase& c : cases) {
    std::string text;
    EXPECT_TRUE(PropVariantToText(Value(c.Type, c.Bits), 3, text)) << c.Type;
    EXPECT_EQ(text, c.Expected) << c.Type;
  }
  wchar_t wide[] = L"na\u00efve";
  PROPVARIANT v{};
  v.vt = VT_LPWSTR;
  v.pwszVal = wide;
  std::string text;
  EXPECT_TRUE(PropVariantToText(v, 3, text));
  // The text comes out as UTF-8: the single wide character U+00EF turns into the two bytes C3 AF.
  EXPECT_EQ(text, "na\xC3\xAFve");
}

TEST(PropertyValues, NumbersAndFlags) {
  uint32_t cardinal = 0;
  // A negative value is widened with its sign before it is read as unsigned: 0xFFFF as VT_I2 is
  // -1, hence 0xFFFFFFFF and not 65535. A 64-bit value keeps its low half alone, so 0x100000002
  // gives 2.
  EXPECT_TRUE(PropVariantToCardinal(Value(VT_I2, 0xFFFF), 9, cardinal));
  EXPECT_EQ(cardinal, 0xFFFFFFFFu);
  EXPECT_TRUE(PropVariantToCardinal(Value(VT_UI8, 0x100000002ULL), 9, cardinal));
  EXPECT_EQ(cardinal, 2u);
  int64_t number = 0;
  EXPECT_TRUE(PropVariantToInt64(Value(VT_UI4, 0xFFFFFFFF), 7, number));
  EXPECT_EQ(number, 4294967295LL);
  EXPECT_TRUE(PropVariantToInt64(Value(VT_I4, 0xFFFFFFFF), 7, number));
  EXPECT_EQ(number, -1);
  bool flag = false;
  // Any nonzero flag has to count as true: the usual VARIANT_TRUE is -1, but here the value is 1.
  EXPECT_TRUE(PropVariantToBoolean(Value(VT_BOOL, 1), 6, flag));
  EXPECT_TRUE(flag);
  // VT_EMPTY and VT_NULL mean that the property is absent. The conversions report this by
  // returning false, not by raising.
  EXPECT_FALSE(PropVariantToBoolean(Value(VT_EMPTY, 0), 6, flag));
  EXPECT_FALSE(PropVariantToText(Value(VT_NULL, 0), 3, *std::make_unique<std::string>()));
}

TEST(PropertyValues, ZeroFileTimeIsNoTime) {
  // The 5 is a marker: after a zero time it must still be there, which shows that the output is
  // untouched when the result is false.
  TFileTime time = 5;
  EXPECT_FALSE(PropVariantToFileTime(Value(VT_FILETIME, 0), 10, time));
  EXPECT_EQ(time, 5u);
  EXPECT_TRUE(PropVariantToFileTime(Value(VT_FILETIME, 132000000000000000ULL), 12, time));
  EXPECT_EQ(time, 132000000000000000ULL);
}

TEST(PropertyValues, UnknownTypesRaise) {
  bool flag = false;
  try {
    PropVariantToBoolean(Value(VT_UI4, 1), 6, flag);
    FAIL();
  } catch (const EVazCompressionError& e) {
    // 19 is the number of VT_UI4. The property ID passed as second argument appears in the
    // message, so a failure can be traced to its property.
    EXPECT_EQ(e.Message(), "Sevenzip: Unknown value type (19) for property ID 6");
  }
  TFileTime time = 0;
  EXPECT_THROW(PropVariantToFileTime(Value(VT_UI8, 1), 12, time), EVazCompressionError);
  uint32_t cardinal = 0;
  EXPECT_THROW(PropVariantToCardinal(Value(VT_FILETIME, 1), 9, cardinal), EVazCompressionError);
}

}  // namespace
}  // namespace vaz
