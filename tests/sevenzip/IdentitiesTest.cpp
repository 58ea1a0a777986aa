// Result codes, record layout and identities: values the module compares bit for bit.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>

#include <vazarchive/platform/Guid.h>
#include "Interfaces.h"
#include "Types.h"

namespace vaz {
namespace {

// The offset checks run at compile time, so a moved field stops the build; only the byte loop
// below runs as a test.
TEST(SevenzipTypes, PropVariantLayout) {
  static_assert(offsetof(PROPVARIANT, vt) == 0);
  static_assert(offsetof(PROPVARIANT, wReserved1) == 2);
  static_assert(offsetof(PROPVARIANT, uhVal) == 8);
  static_assert(offsetof(PROPVARIANT, bstrVal) == 8);
  const PROPVARIANT zero{};
  // Viewing the record as unsigned char reaches the reserved words and the whole value area, which
  // a comparison of named fields could pass over.
  const auto* bytes = reinterpret_cast<const unsigned char*>(&zero);
  for (size_t i = 0; i < sizeof zero; ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i;
}

TEST(SevenzipTypes, FailureCodesAreNegative) {
  for (HRESULT code : {E_NOTIMPL, E_NOINTERFACE, E_ABORT, E_FAIL, E_UNEXPECTED, E_INVALIDARG, E_OUTOFMEMORY,
                       CLASS_E_CLASSNOTAVAILABLE}) {
    EXPECT_TRUE(Failed(code)) << std::hex << code;
  }
  EXPECT_TRUE(Succeeded(S_OK));
  EXPECT_TRUE(Succeeded(S_FALSE));
  // HRESULT is signed and these codes are negative, so the cast lets them be compared with the
  // unsigned literal bit for bit.
  EXPECT_EQ(static_cast<uint32_t>(E_ABORT), 0x80004004u);
  EXPECT_EQ(static_cast<uint32_t>(CLASS_E_CLASSNOTAVAILABLE), 0x80040111u);
}

// A nonzero errno keeps its low 16 bits under 0x80070000: ENOSPC is 28, or 0x1C, and gives
// 0x8007001C, while 0x12345 loses its top digit and gives 0x80072345. Zero must stay 0, a success,
// and not become 0x80070000.
TEST(SevenzipTypes, HResultFromErrno) {
  const struct {
    int Errno;
    uint32_t Expected;
  } cases[] = {{0, 0}, {ENOENT, 0x80070002u}, {EACCES, 0x8007000Du}, {ENOSPC, 0x8007001Cu}, {0x12345, 0x80072345u}};
  for (const auto& c : cases) EXPECT_EQ(static_cast<uint32_t>(HResultFromErrno(c.Errno)), c.Expected) << c.Errno;
}

// The format number lands in a single byte of the class id: 0x07 gives 000110070000 and 0xEF gives
// 000110EF0000.
TEST(SevenzipIdentities, InterfaceAndClassIds) {
  const struct {
    TGUID Id;
    const char* Text;
  } cases[] = {
      {ISequentialInStream::IID, "{23170F69-40C1-278A-0000-000300010000}"},
      {IOutStream::IID, "{23170F69-40C1-278A-0000-000300040000}"},
      {IProgress::IID, "{23170F69-40C1-278A-0000-000000050000}"},
      {ICryptoGetTextPassword2::IID, "{23170F69-40C1-278A-0000-000500110000}"},
      {IInArchive::IID, "{23170F69-40C1-278A-0000-000600600000}"},
      {IArchiveUpdateCallback2::IID, "{23170F69-40C1-278A-0000-000600820000}"},
      {IOutArchive::IID, "{23170F69-40C1-278A-0000-000600A00000}"},
      {IUnknown::IID, "{00000000-0000-0000-C000-000000000046}"},
      {SevenzipFormatClassId(0x07), "{23170F69-40C1-278A-1000-000110070000}"},
      {SevenzipFormatClassId(0xEF), "{23170F69-40C1-278A-1000-000110EF0000}"},
  };
  for (const auto& c : cases) EXPECT_EQ(GUIDToString(c.Id), c.Text);
}

}  // namespace
}  // namespace vaz
