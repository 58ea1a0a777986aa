// The module's format table: class ids, names and start signatures, and creating handlers.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "LoadedLibrary.h"
#include "ComPtr.h"
#include "Interfaces.h"
#include "PropIds.h"
#include "Values.h"

namespace vaz {
namespace {

// Looks formats up by class id and reads their properties through the loaded library's exported
// functions. The helpers report a failed call as a test failure but return normally, so callers
// get an empty value and carry on.
class SevenzipHandlers : public TLoadedLibraryTest {
 protected:
  UInt32 FormatCount() const {
    UInt32 count = 0;
    EXPECT_EQ(Lib().GetNumberOfFormats(&count), S_OK);
    return count;
  }

  // Indices are not stable between module builds; class ids are.
  std::optional<UInt32> FindFormat(const TGUID& classId) const {
    for (UInt32 i = 0, count = FormatCount(); i < count; ++i) {
      TPropVariant id;
      if (Lib().GetHandlerProperty2(i, NHandlerPropID::kClassID, id.Put()) != S_OK || id.Type() != VT_BSTR) continue;
      // A class id arrives as 16 raw bytes in a BSTR, not as text, and may contain zeros, so its
      // length comes from the byte count. Checking that first keeps memcmp from reading past a
      // shorter value.
      if (Lib().SysStringByteLen(id.Value().bstrVal) == sizeof(TGUID) &&
          std::memcmp(id.Value().bstrVal, &classId, sizeof(TGUID)) == 0)
        return i;
    }
    return std::nullopt;
  }

  // The raw bytes of a BSTR-valued handler property; empty for VT_EMPTY.
  std::vector<uint8_t> HandlerBytes(UInt32 index, PROPID propId) const {
    TPropVariant value;
    EXPECT_EQ(Lib().GetHandlerProperty2(index, propId, value.Put()), S_OK);
    if (value.Type() == VT_EMPTY) return {};
    EXPECT_EQ(value.Type(), VT_BSTR);
    // EXPECT_EQ records the failure without leaving the function, so this second check is needed
    // to keep bstrVal from being read out of a variant of another type.
    if (value.Type() != VT_BSTR) return {};
    const auto* bytes = reinterpret_cast<const uint8_t*>(value.Value().bstrVal);
    return std::vector<uint8_t>(bytes, bytes + Lib().SysStringByteLen(value.Value().bstrVal));
  }

  std::string HandlerText(UInt32 index, PROPID propId) const {
    TPropVariant value;
    EXPECT_EQ(Lib().GetHandlerProperty2(index, propId, value.Put()), S_OK);
    EXPECT_EQ(value.Type(), VT_BSTR);
    // Here an empty variant counts as a failure, unlike in HandlerBytes: every format asked must
    // have a text.
    return value.Type() == VT_BSTR ? TBStr::FromWide(value.Value().bstrVal).ToUtf8() : std::string();
  }
};

TEST_F(SevenzipHandlers, EveryFormatHasASixteenByteClassId) {
  const UInt32 count = FormatCount();
  // Only a lower bound, as the number of formats depends on how the module was built.
  EXPECT_GT(count, 40u);
  for (UInt32 i = 0; i < count; ++i) EXPECT_EQ(HandlerBytes(i, NHandlerPropID::kClassID).size(), 16u) << i;
}

TEST_F(SevenzipHandlers, NamesAndSignaturesByClassId) {
  // An empty signature means the format must report none, or one of no bytes, as for zip.
  const struct {
    uint8_t FormatId;
    const char* Name;
    std::vector<uint8_t> Signature;
  } cases[] = {
      {0x01, "zip", {}},
      {0x07, "7z", {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C}},
      {0xEF, "gzip", {0x1F, 0x8B, 0x08}},
      {0x02, "bzip2", {0x42, 0x5A, 0x68}},
      {0xEE, "tar", {'u', 's', 't', 'a', 'r'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::optional<UInt32> index = FindFormat(SevenzipFormatClassId(c.FormatId));
    // Stops the whole test, later rows included, because the index is dereferenced just below.
    ASSERT_TRUE(index.has_value());
    EXPECT_EQ(HandlerText(*index, NHandlerPropID::kName), c.Name);
    EXPECT_EQ(HandlerBytes(*index, NHandlerPropID::kSignature), c.Signature);
  }
}

// The older call takes no format index, so it can describe only one format; the class id shows
// that it is 7z.
TEST_F(SevenzipHandlers, LegacyHandlerPropertyAnswersFor7z) {
  TPropVariant id;
  ASSERT_EQ(Lib().GetHandlerProperty(NHandlerPropID::kClassID, id.Put()), S_OK);
  ASSERT_EQ(id.Type(), VT_BSTR);
  const TGUID expected = SevenzipFormatClassId(0x07);
  EXPECT_EQ(std::memcmp(id.Value().bstrVal, &expected, sizeof expected), 0);
}

TEST_F(SevenzipHandlers, CreatesHandlersByClassId) {
  const TGUID sevenZip = SevenzipFormatClassId(0x07);
  TComPtr<IInArchive> reader;
  ASSERT_EQ(Lib().CreateObject(&sevenZip, &IInArchive::IID, reader.PutVoid()), S_OK);
  ASSERT_TRUE(reader);
  // One handler object serves reading, writing and settings, so a reader can be asked for the
  // other interfaces instead of being created again.
  EXPECT_TRUE(reader.As<ISetProperties>());
  EXPECT_TRUE(reader.As<IOutArchive>());
  // Starts at 1 so that the zero expected below must have been written by the call: a handler with
  // no archive opened has no items.
  UInt32 items = 1;
  EXPECT_EQ(reader->GetNumberOfItems(&items), S_OK);
  EXPECT_EQ(items, 0u);

  TComPtr<IOutArchive> writer;
  ASSERT_EQ(Lib().CreateObject(&sevenZip, &IOutArchive::IID, writer.PutVoid()), S_OK);
  ASSERT_TRUE(writer);
  UInt32 timeType = 99;
  EXPECT_EQ(writer->GetFileTimeType(&timeType), S_OK);
}

TEST_F(SevenzipHandlers, RefusesUnknownClassesAndWritersOfReadOnlyFormats) {
  TGUID unknown = SevenzipFormatClassId(0x07);
  // Changing one field leaves an id that differs from the 7z one only there, so a lookup comparing
  // just part of the id would be caught.
  unknown.D1 = 0x12345678;
  const TGUID rar = SevenzipFormatClassId(0x03);
  const struct {
    const char* What;
    TGUID ClassId;
    TGUID InterfaceId;
  } cases[] = {{"unknown class", unknown, IInArchive::IID}, {"rar writer", rar, IOutArchive::IID}};
  for (const auto& c : cases) {
    // IUnknown is the common base of both requested interfaces, so one holder type serves both
    // rows; a refusal must leave it empty.
    TComPtr<IUnknown> object;
    EXPECT_EQ(Lib().CreateObject(&c.ClassId, &c.InterfaceId, object.PutVoid()), CLASS_E_CLASSNOTAVAILABLE) << c.What;
    EXPECT_FALSE(object) << c.What;
  }

  TComPtr<IInArchive> rarReader;
  // The same class id does create a reader, which shows that the refusal above was about writing
  // and not about an unknown format.
  ASSERT_EQ(Lib().CreateObject(&rar, &IInArchive::IID, rarReader.PutVoid()), S_OK);
  EXPECT_FALSE(rarReader.As<IOutArchive>());
}

}  // namespace
}  // namespace vaz
